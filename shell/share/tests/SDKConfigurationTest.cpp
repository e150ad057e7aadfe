// The SDK set-up takes every key from the settings file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/tests/TestWorld.h"
#include "platform/runtime/AppDirs.h"
#include "platform/sdk/AnalyticsSDK.h"
#include "platform/sdk/ServiceSettings.h"
#include "platform/sdk/ShareSDK.h"
#include "platform/sdk/VideoPlayerSDK.h"
#include "shell/share/SDKConfiguration.h"

namespace {

using kestrova::shell::SDKConfiguration;
using platform::sdk::ShareSDK;

// Writes a settings file under the test output folder and points AppDirs there, so loadSettings()
// finds app/conf/services.json. SetUp writes the file again for each test, so a test may delete it
// without harming the next.
class SDKConfigurationTest : public platform::test::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    dir = std::filesystem::path(ANIMORA_TEST_OUTPUT_DIR) / "sdk-configuration";
    std::filesystem::create_directories(dir / "app" / "conf");
    platform::AppDirs::setFolders(dir / "app", dir / "storage", dir / "cache");
    // The stream is a temporary: it closes, and so flushes, at the end of this statement, before a
    // test reads the file.
    std::ofstream(dir / "app" / "conf" / "services.json") << R"({
      "shareAppKey": "aaaaaaaaaaaabbbbbbbbbbbb", "wechatAppId": "wx0123456789abcdef",
      "wechatAppSecret": "s-wechat", "sinaAppKey": "1111111111", "sinaAppSecret": "s-sina",
      "sinaRedirectUrl": "https://example.test/weibo", "qqAppId": "2222222222", "qqAppKey": "QqKey0123456789A",
      "productUrl": "https://example.test/", "analyticsChannel": "appStore", "videoPlayerAppKey": "AB_cdefgh",
      "installedApps": ["wxsession", "wxtimeline"]})";
  }
  std::filesystem::path dir;
};

TEST_F(SDKConfigurationTest, TheLaunchSetUpGivesEachSDKItsSettings) {
  // Settings are loaded first because the set-up calls below take their keys from them.
  SDKConfiguration::loadSettings();
  SDKConfiguration config;
  config.shareSetUp();
  config.analyticsSetUp();
  config.videoPlayerAppKey();
  config.updateCheckSetUp();

  auto& share = ShareSDK::shared();
  EXPECT_EQ(share.appKey(), "aaaaaaaaaaaabbbbbbbbbbbb");
  EXPECT_EQ(share.credentials("wechat").id, "wx0123456789abcdef");
  EXPECT_EQ(share.credentials("wechat").secret, "s-wechat");
  // The url slot differs by service: for wechat it holds productUrl, for sina it holds
  // sinaRedirectUrl.
  EXPECT_EQ(share.credentials("wechat").url, "https://example.test/");
  EXPECT_EQ(share.credentials("sina").id, "1111111111");
  EXPECT_EQ(share.credentials("sina").url, "https://example.test/weibo");
  EXPECT_EQ(share.credentials("qq").id, "2222222222");
  EXPECT_EQ(share.credentials("qq").secret, "QqKey0123456789A");
  // Five targets are marked to be hidden when their app is absent, while installedApps names just
  // wxsession and wxtimeline; hence isInstalled("qq") is false below.
  EXPECT_EQ(share.hiddenWhenMissing(), (std::set<std::string>{"qq", "qzone", "wxsession", "wxtimeline", "sina"}));
  EXPECT_TRUE(share.isInstalled("wxsession"));
  EXPECT_FALSE(share.isInstalled("qq"));

  // ASSERT ends the test here if no start was recorded, because the next line indexes the first
  // one.
  ASSERT_EQ(platform::sdk::AnalyticsSDK::shared().starts().size(), 1u);
  const auto& start = platform::sdk::AnalyticsSDK::shared().starts()[0];
  EXPECT_EQ(start.appKey, "aaaaaaaaaaaabbbbbbbbbbbb");
  EXPECT_EQ(start.reportPolicy, 1);
  EXPECT_EQ(start.channel, "appStore");
  EXPECT_EQ(platform::sdk::VideoPlayerSDK::shared().appKey(), "AB_cdefgh");

  // Activation starts the analytics again.
  config.analyticsSetUp();
  // Starts are appended, not replaced: one after the launch set-up, two after this second call.
  EXPECT_EQ(platform::sdk::AnalyticsSDK::shared().starts().size(), 2u);
}

TEST_F(SDKConfigurationTest, AMissingSettingsFileIsAnError) {
  std::filesystem::remove(dir / "app" / "conf" / "services.json");
  EXPECT_THROW(SDKConfiguration::loadSettings(), std::runtime_error);
}

}  // namespace
