#pragma once
// The native library's hooks on the runtime's application delegate: four
// moments of the delegate that the library needs for itself. Each hook does
// its own work and runs the runtime's own method (handed in by the caller):
//
//   launch         the outside SDKs' set-up (share, analytics, video
//                  player, in that order), the shared URL cache (1 MiB of
//                  memory, 5 MiB on disk in "nsurlcache"), then the
//                  runtime's launch; answers true whatever the runtime's
//                  launch answered. load() puts it on the platform's
//                  launch hook list (LaunchHooks).
//   open URL       the URL goes to the WeChat login SDK's handler, then to
//                  the installed WeChat answer handler (which ignores
//                  URLs that are no matching sign-in answer), then to the
//                  runtime; answers the SDK handler's second answer
//   become active  the analytics session starts again, then the runtime's
//                  own method runs
//
// What the hooks call is installed once by the shell (setServices); a
// missing service is skipped. Nothing of a URL is logged (it may carry a
// sign-in code).

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Callable.h"

namespace kestrova::native {

class ANEAppDelegate {
 public:
  struct Services {
    platform::Callable<void()> shareSetUp;
    platform::Callable<void()> analyticsSetUp;
    platform::Callable<void()> videoPlayerAppKey;
    platform::Callable<void(const std::string& url)> weChatAnswer;
  };

  ANEAppDelegate() = delete;

  static constexpr uint64_t kCacheMemoryBytes = 1048576;
  static constexpr uint64_t kCacheDiskBytes = 5242880;
  static constexpr const char* kCacheDiskPath = "nsurlcache";

  static void setServices(Services services);
  // Adds the launch hook to the platform's launch (once per launch to come).
  static void load();

  static bool hookedApplicationDidFinishLaunching(const std::function<bool()>& runtimeLaunch);
  static bool hookedApplicationOpenURL(const std::string& url, const std::function<bool()>& runtimeOpenURL);
  static void hookedApplicationDidBecomeActive(const std::function<void()>& runtimeDidBecomeActive);
};

}  // namespace kestrova::native
