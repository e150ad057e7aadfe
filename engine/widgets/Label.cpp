/*
 * Wraps a single text field as a panel. The field is created with the label, so text and font
 * properties work before initialize, which only attaches it to the scene graph. Sizes are recorded
 * twice: in the layout's own store and on the field.
 */
#include "engine/widgets/Label.h"

namespace tarvine {

const platform::ClassInfo& Label::staticClassInfo() {
  using L = Label;
  static const auto info = platform::ClassBuilder<L>("Label", &PanelControl::staticClassInfo())
                               .prop("text", &L::text, &L::setText)
                               .prop("fontName", &L::fontName, &L::setFontName)
                               .prop("fontSize", &L::fontSize, &L::setFontSize)
                               .prop("color", &L::color, &L::setColor)
                               .prop("bold", &L::bold, &L::setBold)
                               .prop("italic", &L::italic, &L::setItalic)
                               .prop("underline", &L::underline, &L::setUnderline)
                               .prop("textHAlign", &L::textHAlign, &L::setTextHAlign)
                               .prop("textVAlign", &L::textVAlign, &L::setTextVAlign)
                               .prop("border", &L::border, &L::setBorder)
                               .build();
  return info;
}

// The field starts at 100 by 100 and width() reports that, while layoutWidth_ is still 0. A first
// setWidth(100) therefore passes the equality test and is recorded for the layout.
Label::Label(const std::string& fontName, double fontSize, uint32_t color, bool bold)
    : _textField(std::make_shared<platform::TextField>(100, 100, "", fontName, fontSize, color, bold)) {}

Label::~Label() = default;

void Label::setWidth(double value) {
  // The negated test also turns away NaN.
  if (!(value > 0) || value == layoutWidth_) return;
  // Kept as the layout width (so relayouts run) without scaling the label.
  double sx = scaleX();
  storeWidth(value);
  setScaleX(sx);
  layoutWidth_ = value;
  _textField->setWidth(value);
}

void Label::setHeight(double value) {
  if (!(value > 0) || value == layoutHeight_) return;
  double sy = scaleY();
  storeHeight(value);
  setScaleY(sy);
  layoutHeight_ = value;
  _textField->setHeight(value);
}

void Label::initialize() { addChild(_textField); }

}  // namespace tarvine
