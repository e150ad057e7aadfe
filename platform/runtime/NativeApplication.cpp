/*
 * Keeps the application's active state and a queue of tasks that wait for it. deactivate makes
 * callWhenActive queue its tasks; activate notifies listeners first, then drains the queue in
 * order. One shared instance is created on first use and registers its own reset.
 */
#include "platform/runtime/NativeApplication.h"

#include <exception>
#include <string>

#include "platform/core/ProcessWide.h"
#include "platform/core/RunLoop.h"

namespace platform {

const ClassInfo& NativeApplication::staticClassInfo() {
  static const ClassInfo info =
      ClassBuilder<NativeApplication>("NativeApplication", &EventDispatcher::staticClassInfo())
          .custom("active", [](const NativeApplication& a) { return Value(a.isActive()); })
          .custom(
              "systemIdleMode", [](const NativeApplication& a) { return Value(a.systemIdleMode()); },
              [](NativeApplication& a, const Value& v) { a.setSystemIdleMode(v.toString()); })
          .build();
  return info;
}

const std::shared_ptr<NativeApplication>& NativeApplication::nativeApplication() {
  static const std::shared_ptr<NativeApplication> app = std::make_shared<NativeApplication>();
  // A static, so the reset hook is registered once, after app exists.
  static const bool registered = ProcessWide::registerReset("NativeApplication", [] { app->reset(); });
  (void)registered;
  return app;
}

void NativeApplication::activate() {
  if (active_) return;
  active_ = true;
  dispatchEventWith(ACTIVATE);
  // A held task may deactivate the application again; the rest then waits.
  while (active_ && !held_.empty()) {
    // Taken off the queue before it runs, so the task may itself queue, deactivate or reset, and
    // one that throws is not run again.
    auto task = std::move(held_.front());
    held_.erase(held_.begin());
    try {
      if (task) task();
    } catch (const std::exception& e) {
      trace(std::string("Uncaught error in a held completion: ") + e.what());
    }
  }
}

void NativeApplication::deactivate() {
  if (!active_) return;
  active_ = false;
  dispatchEventWith(DEACTIVATE);
}

void NativeApplication::callWhenActive(std::function<void()> task) {
  // While older tasks are still queued, a new one joins the end even when active, which keeps the
  // order. A task run directly passes its exceptions to the caller.
  if (active_ && held_.empty()) {
    task();
  } else {
    held_.push_back(std::move(task));
  }
}

void NativeApplication::setSystemIdleMode(const std::string& mode) {
  if (mode == IDLE_MODE_NORMAL || mode == IDLE_MODE_KEEP_AWAKE) idleMode_ = mode;
}

void NativeApplication::reset() {
  // Set directly, without an "activate" event; the held tasks below are discarded, not run.
  active_ = true;
  idleMode_ = IDLE_MODE_NORMAL;
  version_ = DEFAULT_VERSION;
  held_.clear();
  removeEventListeners();
}

}  // namespace platform
