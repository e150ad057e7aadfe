/*
 * Flips the lock flag and sets visibility from the new value.
 */
#include "shell/web/PlayerLockView.h"

namespace kestrova::shell {

void PlayerLockView::toggleLock() {
  locked_ = !locked_;
  setHidden(!locked_);
}

}  // namespace kestrova::shell
