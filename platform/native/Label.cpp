#include "platform/native/Label.h"

namespace platform::native {

void Label::setText(const std::string& text) {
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
  textColor_ = color;
  noteChange();
}
void Label::setTextAlignment(TextAlignment alignment) {
  alignment_ = alignment;
  noteChange();
}
void Label::setNumberOfLines(int lines) {
  lines_ = lines;
  noteChange();
}

void Label::drawContent(cairo_t* cr, Size size) const {
  TextPainter::draw(cr, text_, font_, textColor_, {0, 0, size.width, size.height}, alignment_, lines_ != 1, spans_);
}

}  // namespace platform::native
