/*
 * Joins a label and a tappable link in one view. initLabelText creates and styles both but gives
 * them no frames, so setGetFrame must be called before the line can show properly, and again when
 * its width changes.
 */
#include "shell/account/KSVTextButton.h"

#include "platform/native/TextPainter.h"

namespace kestrova::shell {

using platform::native::Font;

std::shared_ptr<KSVTextButton> KSVTextButton::initLabelText(const std::string& labelText,
                                                            const std::string& buttonText,
                                                            const platform::native::Color& buttonTextColor,
                                                            platform::native::Control::Action action) {
  auto line = std::make_shared<KSVTextButton>();
  line->label_ = std::make_shared<platform::native::Label>();
  line->label_->setFont(Font::system(12));
  line->label_->setText(labelText);
  line->addSubview(line->label_);
  line->buttonLabel_ = std::make_shared<KSvButtonLabel>();
  line->buttonLabel_->setTitle(buttonText);
  line->buttonLabel_->setTitleColor(buttonTextColor);
  line->buttonLabel_->setTitleFont(Font::system(12));
  line->buttonLabel_->addTarget(std::move(action), platform::native::ControlEvent::TouchUpInside);
  line->addSubview(line->buttonLabel_);
  return line;
}

// If the text measures 84 in a rectangle 260 wide, the link starts at x = 84 and is 176 wide. The
// measuring font must match the label's, or the two would overlap or drift apart.
void KSVTextButton::setGetFrame(const platform::native::Rect& rect) {
  setFrame(rect);
  platform::native::Size size{0, 0};
  if (!label_->text().empty()) size = platform::native::TextPainter::measure(label_->text(), Font::system(12));
  // An empty text has no height of its own, so a sample character supplies it and the link keeps a
  // tappable area.
  const double h = size.height > 0 ? size.height : platform::native::TextPainter::measure("墨", Font::system(12)).height;
  label_->setFrame({0, 18, size.width, h});
  buttonLabel_->setFrame({size.width, 18, rect.width - size.width, h});
}

}  // namespace kestrova::shell
