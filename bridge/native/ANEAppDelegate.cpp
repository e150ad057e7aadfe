/*
 * Holds one process-wide set of optional service callbacks and runs them around the runtime's own
 * delegate methods, which callers pass in. Each hook looks the set up at the moment it fires and
 * skips empty entries, so setServices must run before the launch hook or the set-up steps do not
 * happen.
 */
#include "bridge/native/ANEAppDelegate.h"

#include "platform/core/ProcessWide.h"
#include "platform/native/LaunchHooks.h"
#include "platform/native/URLCache.h"
#include "platform/sdk/WeChatLogin.h"

namespace kestrova::native {

namespace {

ANEAppDelegate::Services& services() {
  static ANEAppDelegate::Services s;
  // The static initializer registers the reset once, on the first call; a reset then replaces the
  // set with an empty one.
  static const bool registered =
      platform::ProcessWide::registerReset("ANEAppDelegate", [] { s = ANEAppDelegate::Services(); });
  (void)registered;
  return s;
}

}  // namespace

void ANEAppDelegate::setServices(Services s) { services() = std::move(s); }

void ANEAppDelegate::load() {
  platform::native::LaunchHooks::add("ANEAppDelegate", [](const platform::native::LaunchHooks::Launch& next) {
    return hookedApplicationDidFinishLaunching(next);
  });
}

bool ANEAppDelegate::hookedApplicationDidFinishLaunching(const std::function<bool()>& runtimeLaunch) {
  Services& s = services();
  if (s.shareSetUp) s.shareSetUp();
  if (s.analyticsSetUp) s.analyticsSetUp();
  if (s.videoPlayerAppKey) s.videoPlayerAppKey();
  // Installed ahead of the runtime's launch, so the launch already runs with this cache as the
  // shared one.
  platform::native::URLCache::setSharedURLCache(
      std::make_shared<platform::native::URLCache>(kCacheMemoryBytes, kCacheDiskBytes, kCacheDiskPath));
  if (runtimeLaunch) runtimeLaunch();
  return true;
}

bool ANEAppDelegate::hookedApplicationOpenURL(const std::string& url, const std::function<bool()>& runtimeOpenURL) {
  auto& sdk = platform::sdk::WeChatLogin::shared();
  sdk.handleOpenURL(url);
  if (services().weChatAnswer) services().weChatAnswer(url);
  if (runtimeOpenURL) runtimeOpenURL();
  // The SDK handles the same URL a second time, and this answer is the one returned; the runtime's
  // is dropped.
  return sdk.handleOpenURL(url);
}

void ANEAppDelegate::hookedApplicationDidBecomeActive(const std::function<void()>& runtimeDidBecomeActive) {
  if (services().analyticsSetUp) services().analyticsSetUp();
  if (runtimeDidBecomeActive) runtimeDidBecomeActive();
}

}  // namespace kestrova::native
