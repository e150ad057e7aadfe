#pragma once
// The shell's picture-and-title button (the account screens' back
// buttons): white title in the system font of size 15, the resource
// bundle's picture of the given name as its image, the action sent on
// touch up inside. imageFrame and TitleFrame are carried, not read.

#include <memory>
#include <string>

#include "platform/native/Button.h"

namespace kestrova::shell {

class KSVButton : public platform::native::Button {
 public:
  static std::shared_ptr<KSVButton> initWithFrame(const platform::native::Rect& frame, const std::string& imageName,
                                                  const std::string& titleName,
                                                  platform::native::Control::Action action);
  explicit KSVButton(const platform::native::Rect& frame) : Button(platform::native::ButtonType::Custom, frame) {}

  platform::native::Rect imageFrame;
  platform::native::Rect TitleFrame;
};

}  // namespace kestrova::shell
