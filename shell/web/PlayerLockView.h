#pragma once
// The screen-lock view over the player: covers the overlay; toggling the
// lock shows it (locked) or hides it (unlocked).

#include "platform/native/View.h"

namespace kestrova::shell {

class PlayerLockView : public platform::native::View {
 public:
  using View::View;
  void fitTo(const platform::native::Rect& rect) { setFrame(rect); }
  void toggleLock();
  bool isLocked() const { return locked_; }

 private:
  bool locked_ = false;
};

}  // namespace kestrova::shell
