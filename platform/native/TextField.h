#pragma once
// A one-line text input: its text (or the placeholder in grey while empty),
// font, colour and alignment; secure entry shows a dot per character. A tap
// makes it the window's focused field; typed text and backspace change it
// and send "editing changed"; an input method's composition (marked text)
// is shown after the text, underlined, until it is committed as typed text. The return key asks the owner's shouldReturn
// (its delegate's answer; without one the key does nothing). Characters are
// Unicode characters.

#include <string>

#include "platform/core/Callable.h"
#include "platform/native/Control.h"
#include "platform/native/Font.h"
#include "platform/native/TextPainter.h"

namespace platform::native {

class TextField : public Control {
 public:
  using Control::Control;

  const std::string& text() const { return text_; }
  void setText(const std::string& text);
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(const std::string& placeholder);
  Font font() const { return font_; }
  void setFont(const Font& font);
  Color textColor() const { return textColor_; }
  void setTextColor(const Color& color);
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment);
  bool isSecureTextEntry() const { return secure_; }
  void setSecureTextEntry(bool secure);

  // Focus through the window; false when the field is in no window.
  bool becomeFirstResponder();
  void resignFirstResponder();
  bool isFirstResponder() const;

  bool acceptsText() const override { return isEnabled(); }
  void insertText(const std::string& text) override;
  void deleteBackward() override;
  void returnKey() override;
  void setMarkedText(const std::string& text) override;
  const std::string& markedText() const { return marked_; }
  using ShouldReturn = platform::Callable<bool(TextField& field)>;
  void setShouldReturn(ShouldReturn shouldReturn) { shouldReturn_ = std::move(shouldReturn); }
  void touchesEnded(const Touch& touch) override;

  std::string displayText() const override;
  void drawContent(cairo_t* cr, Size size) const override;

 private:
  std::string text_;
  std::string placeholder_;
  Font font_ = Font::system(17);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Left;
  bool secure_ = false;
  ShouldReturn shouldReturn_;
  std::string marked_;
};

}  // namespace platform::native
