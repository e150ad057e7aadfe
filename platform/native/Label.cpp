/*
 * Keeps a label's text and style, reports changes through noteChange and leaves the drawing to
 * TextPainter.
 */
#include "platform/native/Label.h"

namespace platform::native {

// Setting what the label already shows changes nothing on screen.
void Label::setText(const std::string& text) {
  // Equal text still goes through while spans exist, because their colours have to be dropped.
  if (text == text_ && spans_.empty()) return;
  text_ = text;
  spans_.clear();
  noteChange();
}
void Label::setAttributedText(const std::string& text, std::vector<TextSpan> spans) {
  text_ = text;
  spans_ = std::move(spans);
  noteChange();
}
void Label::setFont(const Font& font) {
  font_ = font;
  noteChange();
}
void Label::setTextColor(const Color& color) {
  if (color == textColor_) return;
  textColor_ = color;
  noteChange();
}
void Label::setTextAlignment(TextAlignment alignment) {
  if (alignment == alignment_) return;
  alignment_ = alignment;
  noteChange();
}
void Label::setNumberOfLines(int lines) {
  if (lines == lines_) return;
  lines_ = lines;
  noteChange();
}

void Label::drawContent(cairo_t* cr, Size size) const {
  // The line count only decides whether to wrap: 0 and 2 draw alike, and just 1 keeps a single
  // line.
  TextPainter::draw(cr, text_, font_, textColor_, {0, 0, size.width, size.height}, alignment_, lines_ != 1, spans_);
}

}  // namespace platform::native
