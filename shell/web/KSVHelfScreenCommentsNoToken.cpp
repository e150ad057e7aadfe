/*
 * Builds the login prompt around a single image button and passes taps straight to the caller's
 * action.
 */
#include "shell/web/KSVHelfScreenCommentsNoToken.h"

#include "shell/app/BundleImage.h"

namespace kestrova::shell {

using namespace platform::native;

std::shared_ptr<KSVHelfScreenCommentsNoToken> KSVHelfScreenCommentsNoToken::initWithFrame(
    Rect frame, Rect buttonFrame, const std::string& normalImage, const std::string& highlightImage,
    Control::Action action) {
  auto prompt = std::make_shared<KSVHelfScreenCommentsNoToken>();
  prompt->setFrame(frame);
  prompt->setBackgroundColor(Color::white());
  prompt->button = std::make_shared<Button>(ButtonType::System, buttonFrame);
  // The centre is in the prompt's own coordinates, so frame.x and frame.y play no part: a 320 x
  // 200 prompt puts it at (160, 100).
  prompt->button->setCenter({frame.width / 2, frame.height / 2});
  prompt->button->setImage(BundleImage::imageWithBundleName(normalImage), ControlState::Normal);
  prompt->button->setImage(BundleImage::imageWithBundleName(highlightImage), ControlState::Highlighted);
  prompt->button->addTarget(std::move(action), ControlEvent::TouchUpInside);
  prompt->addSubview(prompt->button);
  return prompt;
}

void KSVHelfScreenCommentsNoToken::getFrame(int x, int y, int width, int height) {
  setFrame({double(x), double(y), double(width), double(height)});
}

// The prompt itself stays in its parent, and a second call finds no button and does nothing.
void KSVHelfScreenCommentsNoToken::removeHelfView() {
  if (button) button->removeFromSuperview();
  button.reset();
}

}  // namespace kestrova::shell
