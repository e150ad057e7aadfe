/*
 * Builds a caption with a hairline on either side and lays it out on request. initWithLebelText()
 * must make the object, since setLineColor() uses the label it creates.
 */
#include "shell/account/KSVLineLabel.h"

#include "platform/native/TextPainter.h"

namespace kestrova::shell {

using platform::native::Color;
using platform::native::Font;

std::shared_ptr<KSVLineLabel> KSVLineLabel::initWithLebelText(const std::string& caption) {
  auto line = std::make_shared<KSVLineLabel>();
  line->textLabel_ = std::make_shared<platform::native::Label>();
  line->textLabel_->setText(caption);
  return line;
}

void KSVLineLabel::setLineColor(const std::string& lineColor) {
  lineColor_ = lineColor;
  const double w = frame().width, h = frame().height;
  const Color grey = Color::rgb(151, 151, 151);
  // Measured with the same font that the label gets below, so the caption's frame fits its text.
  // For a width of 300 and a caption of 80, left is 110, and the right line starts at 190 and is
  // 110 wide.
  const double c = textLabel_->text().empty() ? 0 : platform::native::TextPainter::measure(textLabel_->text(), Font::system(15)).width;
  const double left = (w - c) / 2;
  // The lines are made once and only placed anew by later calls.
  if (!leftLine_) leftLine_ = std::make_shared<platform::native::View>();
  if (!rightLine_) rightLine_ = std::make_shared<platform::native::View>();
  leftLine_->setFrame({0, h / 2, left, 1});
  rightLine_->setFrame({left + c, h / 2, w - left - c, 1});
  leftLine_->setBackgroundColor(grey);
  rightLine_->setBackgroundColor(grey);
  addSubview(leftLine_);
  addSubview(rightLine_);
  textLabel_->setFrame({left, 0, c, h});
  textLabel_->setFont(Font::system(15));
  textLabel_->setTextAlignment(platform::native::TextAlignment::Center);
  textLabel_->setTextColor(grey);
  addSubview(textLabel_);  // above the hairlines
}

}  // namespace kestrova::shell
