#include "engine/gesture/GestureTimer.h"

namespace vornGesture {

GestureTimer::GestureTimer(double delayMs, int repeatCount, platform::Callable<void()> onTimer)
    : delay_(delayMs), repeatCount_(repeatCount), onTimer_(std::move(onTimer)) {}

// Stops the work; the run loop would drop the timer of a gone timer anyway.
GestureTimer::~GestureTimer() {
  stop();
}

void GestureTimer::start() {
  if (running()) return;
  id_ = platform::RunLoop::main().setInterval(delay_, platform::callable_mp(this, &GestureTimer::tick));
}

void GestureTimer::stop() {
  if (id_ == 0) return;
  platform::RunLoop::main().clearTimer(id_);
  id_ = 0;
}

void GestureTimer::reset() {
  stop();
  count_ = 0;
}

void GestureTimer::tick() {
  ++count_;
  if (repeatCount_ > 0 && count_ >= repeatCount_) stop();
  // The handler may drop this timer (and its recognizer's manager): the
  // call keeps both alive until it returns, and nothing of the timer is
  // touched after it.
  platform::Callable<void()> handler = onTimer_;
  handler();
}

}  // namespace vornGesture
