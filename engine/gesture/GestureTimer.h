#pragma once
// A repeating timer on the main run loop for the recognizers: a delay in
// milliseconds and a repeat count (0: endless). reset() stops it and clears
// its count; start() does nothing while it runs. It is held by shared_ptr
// (make_shared): its run-loop timer is bound to it and goes with it, and
// its handler is a Callable bound to whoever owns the recognizer.

#include <memory>

#include "platform/core/Callable.h"
#include "platform/core/RunLoop.h"

namespace vornGesture {

class GestureTimer : public std::enable_shared_from_this<GestureTimer> {
 public:
  GestureTimer(double delayMs, int repeatCount, platform::Callable<void()> onTimer);
  ~GestureTimer();
  GestureTimer(const GestureTimer&) = delete;
  GestureTimer& operator=(const GestureTimer&) = delete;

  void start();
  void stop();
  void reset();
  // The run loop may have dropped its timers (a reset between tests).
  bool running() const { return id_ != 0 && platform::RunLoop::main().hasTimer(id_); }
  int currentCount() const { return count_; }
  double delay() const { return delay_; }

 private:
  void tick();

  double delay_;
  int repeatCount_;
  int count_ = 0;
  platform::Callable<void()> onTimer_;
  platform::RunLoop::Id id_ = 0;
};

}  // namespace vornGesture
