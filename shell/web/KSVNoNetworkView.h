#pragma once
// The no-network view of a page: white, with one button filling the whole
// view (normal image "404_hover", highlighted "404" of the resource bundle)
// whose tap calls the screen's retry action. The button frame given to the
// initializer is not used. removeNoNetWork takes the view and its button out
// and forgets the button.

#include <memory>

#include "platform/native/Button.h"
#include "platform/native/Control.h"
#include "platform/native/View.h"

namespace kestrova::shell {

class KSVNoNetworkView : public platform::native::View {
 public:
  static std::shared_ptr<KSVNoNetworkView> initWithButtonFrame(platform::native::Rect buttonFrame,
                                                               platform::native::Control::Action action,
                                                               platform::native::Rect viewFrame);
  // One shared instance, made by the first call with its arguments.
  static std::shared_ptr<KSVNoNetworkView> sharedKSVNONetworkView(platform::native::Rect buttonFrame,
                                                                  platform::native::Control::Action action,
                                                                  platform::native::Rect viewFrame);

  const std::shared_ptr<platform::native::Button>& button() const { return button_; }
  void removeNoNetWork();

 private:
  std::shared_ptr<platform::native::Button> button_;
};

}  // namespace kestrova::shell
