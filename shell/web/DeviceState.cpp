/*
 * Puts the process-wide device values and the status bar back to a visible, upright iPhone setup.
 */
#include "shell/web/DeviceState.h"

namespace kestrova::shell {

void DeviceState::reset() {
  model_ = "iPhone";
  systemVersion_ = 9.0;
  device_ = Orientation::Portrait;
  platform::native::StatusBar::setOrientation(Orientation::Portrait);
  platform::native::StatusBar::setHidden(false);
}

}  // namespace kestrova::shell
