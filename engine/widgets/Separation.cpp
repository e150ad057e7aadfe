/*
 * Draws a captioned divider in one pass: the constructor stores the measurements, caption and
 * colour, and the first "addedToStage" event builds the text field and the graphics from them.
 */
#include "engine/widgets/Separation.h"

#include "platform/scene/classic/TextFormat.h"

namespace tarvine {

const platform::ClassInfo& Separation::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<Separation>("Separation", &platform::classic::Sprite::staticClassInfo()).build();
  return info;
}

Separation::Separation(double width, double height, double left, double right, std::string caption,
                       uint32_t color)
    : bgColor(color),
      text(std::move(caption)),
      targetWidth(width),
      targetHeight(height),
      paddingLeft(left),
      paddingRight(right) {
  addOwnListener("addedToStage", &Separation::onAdded);
}

Separation::~Separation() = default;

void Separation::onAdded(platform::Event&) {
  // Unregistering first means that a later return to the stage adds no second field.
  removeOwnListener("addedToStage", &Separation::onAdded);
  double h = targetHeight, w = targetWidth;
  platform::classic::TextFormat format;
  format.color = 0xFFFFFF;
  format.size = h * 0.8;
  format.align = "center";
  format.font = "黑体";
  textField_ = std::make_shared<platform::classic::TextField>();
  textField_->setText(text);
  textField_->setTextFormat(format);
  // The width is measured, so text and format must already be set.
  textField_->setWidth(textField_->textWidth() + h * 0.2);
  textField_->setHeight(h);
  addChild(textField_);
  textField_->setX((w - textField_->width()) * 0.5);
  auto& g = graphics();
  g.lineStyle(1, 0xFFFFFF, 0.2);
  g.moveTo(paddingLeft, h * 0.5);
  g.lineTo(w - paddingRight, h * 0.5);
  g.lineStyle(1, bgColor, 1);
  g.beginFill(bgColor, 1);
  // Drawn after the line to hide it behind the caption. For height 20 and text 100 wide, the field
  // is 104 and the box 112, 4 more on each side.
  g.drawRect(textField_->x() - h * 0.2, 0, h * 0.4 + textField_->width(), h);
  g.endFill();
}

}  // namespace tarvine
