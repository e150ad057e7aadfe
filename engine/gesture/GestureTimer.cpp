#include "engine/gesture/GestureTimer.h"

namespace vornGesture {

GestureTimer::GestureTimer(double delayMs, int repeatCount, std::function<void()> onTimer)
    : delay_(delayMs), repeatCount_(repeatCount), onTimer_(std::move(onTimer)) {}

GestureTimer::~GestureTimer() {
  stop();
}

void GestureTimer::start() {
  if (running()) return;
  id_ = platform::RunLoop::main().setInterval(delay_, [this] { tick(); });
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
  // The handler may destroy this timer (and its owner): nothing of it is
  // touched after the call.
  std::function<void()> handler = onTimer_;
  handler();
}

}  // namespace vornGesture
