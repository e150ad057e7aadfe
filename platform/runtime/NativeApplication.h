#pragma once
// The application object: whether the application is in the foreground,
// "activate"/"deactivate" events when that changes, and completions that
// must wait until it is active again (no GPU or UI work in the background),
// the system idle mode: "normal" (the screen may dim and lock) or
// "keepAwake" (it stays on), and the version number of the application's
// descriptor (DEFAULT_VERSION unless the host or a test sets another).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/EventDispatcher.h"

namespace platform {

class NativeApplication : public EventDispatcher {
  PLATFORM_OBJECT(NativeApplication)
 public:
  static constexpr const char* ACTIVATE = "activate";
  static constexpr const char* DEACTIVATE = "deactivate";
  static constexpr const char* IDLE_MODE_NORMAL = "normal";
  static constexpr const char* IDLE_MODE_KEEP_AWAKE = "keepAwake";
  static constexpr const char* DEFAULT_VERSION = "1.0.0";

  static const std::shared_ptr<NativeApplication>& nativeApplication();

  bool isActive() const { return active_; }
  // Changes the state; dispatches the event only when the state changes.
  // Activation then runs the held completions in the order they were held.
  void activate();
  void deactivate();
  // Runs the task at once while active, else holds it until activation.
  void callWhenActive(std::function<void()> task);
  size_t heldCount() const { return held_.size(); }
  const std::string& systemIdleMode() const { return idleMode_; }
  // Any text other than the two modes is ignored.
  void setSystemIdleMode(const std::string& mode);
  const std::string& versionNumber() const { return version_; }
  void setVersionNumber(const std::string& version) { version_ = version; }
  // Back to active, idle mode normal, the default version, nothing held and
  // no listeners (between tests).
  void reset();

 private:
  bool active_ = true;
  std::vector<std::function<void()>> held_;
  std::string idleMode_ = IDLE_MODE_NORMAL;
  std::string version_ = DEFAULT_VERSION;
};

}  // namespace platform
