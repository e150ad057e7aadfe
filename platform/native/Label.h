#pragma once
// A view that shows text: font, colour, alignment; one line (cut at the
// bounds) unless numberOfLines is 0 (wrapped at the width). An attributed
// text colours runs of it on their own (setText drops them). It takes no
// touches unless told to.

#include <string>
#include <vector>

#include "platform/native/Font.h"
#include "platform/native/TextPainter.h"
#include "platform/native/TextSpan.h"
#include "platform/native/View.h"

namespace platform::native {

class Label : public View {
 public:
  Label() { setUserInteractionEnabled(false); }
  explicit Label(Rect frame) : View(frame) { setUserInteractionEnabled(false); }

  const std::string& text() const { return text_; }
  void setText(const std::string& text);
  void setAttributedText(const std::string& text, std::vector<TextSpan> spans);
  const std::vector<TextSpan>& textSpans() const { return spans_; }
  Font font() const { return font_; }
  void setFont(const Font& font);
  Color textColor() const { return textColor_; }
  void setTextColor(const Color& color);
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment);
  int numberOfLines() const { return lines_; }
  void setNumberOfLines(int lines);

  std::string displayText() const override { return text_; }
  void drawContent(cairo_t* cr, Size size) const override;

 private:
  std::string text_;
  std::vector<TextSpan> spans_;
  Font font_ = Font::system(17);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Left;
  int lines_ = 1;
};

}  // namespace platform::native
