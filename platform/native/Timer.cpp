#include "platform/native/Timer.h"

namespace platform::native {

std::shared_ptr<Timer> Timer::scheduled(Seconds interval, bool repeats, platform::Callable<void()> action) {
  auto t = std::make_shared<Timer>();
  t->interval_ = interval;
  t->repeats_ = repeats;
  t->action_ = std::move(action);
  const double ms = std::max(0.0, interval.count() * 1000);
  // The run loop's task owns the timer on purpose: a scheduled timer lives
  // until it is invalidated (or, one-shot, has fired).
  auto run = [t] { t->fire(); };
  auto& loop = platform::RunLoop::main();
  t->id_ = repeats ? loop.setInterval(ms, run) : loop.setTimeout(ms, run);
  return t;
}

Timer::~Timer() {
  if (id_) platform::RunLoop::main().clearTimer(id_);
}

void Timer::fire() {
  if (!id_) return;
  if (!repeats_) id_ = 0;
  auto keep = shared_from_this();
  if (action_) action_();
}

void Timer::invalidate() {
  if (id_) platform::RunLoop::main().clearTimer(id_);
  id_ = 0;
  action_ = {};
}

}  // namespace platform::native
