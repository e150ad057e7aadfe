/*
 * Checks the app delegate's launch, activation and URL hooks by what they call and in which order.
 * SetUp installs services that append a word to calls, and the tests pass a runtime callback that
 * records there too, so one list shows the order across both. The services are set through a
 * static call, so each test first replaces those left by the one before.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/native/ANEAppDelegate.h"
#include "platform/core/Object.h"
#include "platform/core/tests/TestWorld.h"
#include "platform/native/LaunchHooks.h"
#include "platform/native/URLCache.h"
#include "platform/sdk/WeChatLogin.h"

namespace kestrova::native {
namespace {

class AppDelegateHooksTest : public platform::test::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    // The address in the URL test uses this id as its scheme.
    platform::sdk::WeChatLogin::shared().registerApp("wx0123456789abcdef");
    ANEAppDelegate::Services s;
    s.shareSetUp = platform::callable_fn<void()>(owner.get(), [this] { calls.push_back("share"); });
    s.analyticsSetUp = platform::callable_fn<void()>(owner.get(), [this] { calls.push_back("analytics"); });
    s.videoPlayerAppKey = platform::callable_fn<void()>(owner.get(), [this] { calls.push_back("player"); });
    s.weChatAnswer =
        platform::callable_fn<void(const std::string&)>(owner.get(), [this](const std::string& url) {
          calls.push_back("answer " + url);
        });
    ANEAppDelegate::setServices(s);
  }
  std::shared_ptr<platform::Object> owner = std::make_shared<platform::Object>();
  std::vector<std::string> calls;
};

TEST_F(AppDelegateHooksTest, LaunchSetsUpTheSdksInOrderAndAnswersYesWhateverTheRuntimeSays) {
  bool answer = ANEAppDelegate::hookedApplicationDidFinishLaunching([this] {
    calls.push_back("runtime");
    return false;
  });
  EXPECT_TRUE(answer);
  EXPECT_EQ(calls, (std::vector<std::string>{"share", "analytics", "player", "runtime"}));
}

TEST_F(AppDelegateHooksTest, TheLaunchHookIsOnThePlatformsLaunchAndSetsUpTheSharedUrlCache) {
  // The hooks and the cache are process-wide: they are reset first so that only the hook from load
  // is listed, and again at the end so that later tests find nothing left over.
  platform::native::LaunchHooks::reset();
  platform::native::URLCache::resetShared();
  ANEAppDelegate::load();
  EXPECT_EQ(platform::native::LaunchHooks::names(), (std::vector<std::string>{"ANEAppDelegate"}));
  EXPECT_TRUE(platform::native::LaunchHooks::launch([this] {
    calls.push_back("runtime");
    return false;
  }));
  EXPECT_EQ(calls, (std::vector<std::string>{"share", "analytics", "player", "runtime"}));
  const auto& cache = platform::native::URLCache::sharedURLCache();
  // In bytes, 1024 * 1024 is 1 MiB in memory and 5 * 1024 * 1024 is 5 MiB on disk.
  EXPECT_EQ(cache.memoryCapacity(), 1048576u);
  EXPECT_EQ(cache.diskCapacity(), 5242880u);
  EXPECT_EQ(cache.diskPath(), "nsurlcache");
  platform::native::LaunchHooks::reset();
  platform::native::URLCache::resetShared();
}

TEST_F(AppDelegateHooksTest, BecomingActiveRestartsAnalyticsBeforeTheRuntime) {
  // Share and player setup must not run again here, so their words would make the comparison fail.
  ANEAppDelegate::hookedApplicationDidBecomeActive([this] { calls.push_back("runtime"); });
  EXPECT_EQ(calls, (std::vector<std::string>{"analytics", "runtime"}));
}

TEST_F(AppDelegateHooksTest, OpeningAUrlPassesItToTheSdkTheSignInAndTheRuntime) {
  const std::string answerUrl = "wx0123456789abcdef://oauth?code=c1&state=s1";
  EXPECT_TRUE(ANEAppDelegate::hookedApplicationOpenURL(answerUrl, [this] {
    calls.push_back("runtime");
    return false;
  }));
  EXPECT_EQ(calls, (std::vector<std::string>{"answer " + answerUrl, "runtime"}));
  EXPECT_EQ(platform::sdk::WeChatLogin::shared().handledURLs().size(), 2u);
  calls.clear();
  // With another scheme and no runtime callback the hook answers false, yet the sign-in service
  // still gets the address.
  EXPECT_FALSE(ANEAppDelegate::hookedApplicationOpenURL("other://x", nullptr));
  EXPECT_EQ(calls, (std::vector<std::string>{"answer other://x"}));
}

TEST_F(AppDelegateHooksTest, MissingServicesAreSkipped) {
  // The empty set replaces the recorders. The hooks must get past each absent service and the null
  // runtime, giving true at launch and false for an address.
  ANEAppDelegate::setServices({});
  EXPECT_TRUE(ANEAppDelegate::hookedApplicationDidFinishLaunching(nullptr));
  EXPECT_FALSE(ANEAppDelegate::hookedApplicationOpenURL("other://x", nullptr));
  EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace kestrova::native
