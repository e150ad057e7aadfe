#pragma once
// The application object: whether the application is in the foreground,
// "activate"/"deactivate" events when that changes, and completions that
// must wait until it is active again (no GPU or UI work in the background).

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/EventDispatcher.h"

namespace platform {

class NativeApplication : public EventDispatcher {
  PLATFORM_OBJECT(NativeApplication)
 public:
  static constexpr const char* ACTIVATE = "activate";
  static constexpr const char* DEACTIVATE = "deactivate";

  static const std::shared_ptr<NativeApplication>& nativeApplication();

  bool isActive() const { return active_; }
  // Changes the state; dispatches the event only when the state changes.
  // Activation then runs the held completions in the order they were held.
  void activate();
  void deactivate();
  // Runs the task at once while active, else holds it until activation.
  void callWhenActive(std::function<void()> task);
  size_t heldCount() const { return held_.size(); }
  // Back to active with nothing held and no listeners (between tests).
  void reset();

 private:
  bool active_ = true;
  std::vector<std::function<void()>> held_;
};

}  // namespace platform
