/*
 * Builds a ready-to-add button in one call, with its title, picture and touch action set on a
 * custom-type button.
 */
#include "shell/app/KSVButton.h"

#include "shell/app/BundleImage.h"

namespace kestrova::shell {

using namespace platform::native;

std::shared_ptr<KSVButton> KSVButton::initWithFrame(const Rect& frame, const std::string& imageName,
                                                    const std::string& titleName, Control::Action action) {
  auto button = std::make_shared<KSVButton>(frame);
  // An empty action registers no target, so the button is still made and shown but sends nothing.
  if (action) button->addTarget(std::move(action), ControlEvent::TouchUpInside);
  button->setTitleColor(Color::white());
  button->setTitle(titleName);
  button->setTitleFont(Font::system(15));
  button->setImage(BundleImage::imageWithBundleName(imageName));
  return button;
}

}  // namespace kestrova::shell
