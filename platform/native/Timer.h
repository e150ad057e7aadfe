#pragma once
// A timer on the main run loop: fires its action after the interval, once
// or repeatedly, until invalidated. Like the platform's timers, the run
// loop keeps a scheduled timer alive; the action is a Callable bound to its
// target, so a timer whose target is gone does nothing.

#include <memory>

#include "platform/core/Callable.h"
#include "platform/core/RunLoop.h"
#include "platform/native/ViewAnimation.h"

namespace platform::native {

class Timer : public std::enable_shared_from_this<Timer> {
 public:
  static std::shared_ptr<Timer> scheduled(Seconds interval, bool repeats, platform::Callable<void()> action);
  ~Timer();

  void invalidate();
  bool isValid() const { return id_ != 0; }
  void fire();

 private:
  Seconds interval_{0};
  bool repeats_ = false;
  platform::Callable<void()> action_;
  platform::RunLoop::Id id_ = 0;
};

}  // namespace platform::native
