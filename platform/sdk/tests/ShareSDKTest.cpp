// The share SDK's sheet, the analytics SDK and the service settings.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/ProcessWide.h"

#include "platform/native/Button.h"
#include "platform/native/tests/NativeTestSupport.h"
#include "platform/sdk/AnalyticsSDK.h"
#include "platform/sdk/ServiceSettings.h"
#include "platform/sdk/ShareSDK.h"
#include "platform/sdk/ShareSheetView.h"

namespace platform::sdk {
namespace {

// Resets the process-wide instances around each test, since a test here uses ShareSDK::shared(),
// whose recorded posts would otherwise carry over into the next one.
class ShareSheetTest : public platform::native::testing::NativeTest {
 protected:
  void SetUp() override {
    // Done before the base set-up, so the window and driver are built on fresh instances.
    platform::ProcessWide::resetAll();
    NativeTest::SetUp();
  }
  void TearDown() override {
    NativeTest::TearDown();
    platform::ProcessWide::resetAll();
  }
  const std::vector<std::string> kAll = {ShareSDK::WX_SESSION, ShareSDK::WX_TIMELINE, ShareSDK::QZONE,
                                         ShareSDK::SINA, ShareSDK::QQ};
};

// A target is left out only if it is both in the hide list and absent from the installed list.
TEST_F(ShareSheetTest, HidesOnlyTargetsAskedToBeHiddenWhoseAppIsMissing) {
  struct Case {
    std::vector<std::string> hide;
    std::vector<std::string> installed;
    std::vector<std::string> shown;
  };
  // Nothing to hide shows all five even with no app installed; hiding all with QQ and WX_SESSION
  // installed leaves those two, in the order of kAll and not of the installed list; hiding SINA
  // alone drops just it.
  const std::vector<Case> cases = {
      {{}, {}, kAll},
      {kAll, kAll, kAll},
      {kAll, {ShareSDK::QQ, ShareSDK::WX_SESSION}, {ShareSDK::WX_SESSION, ShareSDK::QQ}},
      {{ShareSDK::SINA}, {}, {ShareSDK::WX_SESSION, ShareSDK::WX_TIMELINE, ShareSDK::QZONE, ShareSDK::QQ}},
  };
  for (const auto& c : cases) {
    // A new ShareSDK for each case keeps the recorded sheets apart.
    ShareSDK sdk;
    sdk.hideNotInstalledPlatforms(c.hide);
    sdk.setInstalledApps(c.installed);
    auto sheet = sdk.presentSnsIconSheetView(window, "key", "text", nullptr, kAll);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->targets(), c.shown);
    EXPECT_EQ(sdk.sheets().back().shown, c.shown);
    EXPECT_EQ(sdk.sheets().back().targets, kAll);
    // The sheet is taken down so the next case starts without it in the window.
    sheet->removeFromSuperview();
  }
}

TEST_F(ShareSheetTest, TappingATargetSharesItsContentAndCloses) {
  auto& sdk = ShareSDK::shared();
  // Content set for a target before the sheet opens is what a tap on that target shares; the text
  // comes from the sheet call instead.
  sdk.shareData().targets[ShareSDK::QQ] = {"画家的作品", "http://site/share/1"};
  auto sheet = sdk.presentSnsIconSheetView(window, "key", "一段描述", nullptr, kAll);
  ASSERT_TRUE(sheet->isDescendantOf(*window));
  EXPECT_TRUE(driver->findByText("QQ空间"));
  driver->tap(*sheet->targetButton(ShareSDK::QQ));
  ASSERT_EQ(sdk.sharedPosts().size(), 1u);
  EXPECT_EQ(sdk.sharedPosts()[0].target, ShareSDK::QQ);
  EXPECT_EQ(sdk.sharedPosts()[0].content.title, "画家的作品");
  EXPECT_EQ(sdk.sharedPosts()[0].content.url, "http://site/share/1");
  EXPECT_EQ(sdk.sharedPosts()[0].text, "一段描述");
  EXPECT_FALSE(sheet->superview());

  // Cancel closes a second sheet without a post, so the count stays at one.
  auto again = sdk.presentSnsIconSheetView(window, "key", "x", nullptr, kAll);
  driver->tap(*again->cancelButton());
  EXPECT_FALSE(again->superview());
  EXPECT_EQ(sdk.sharedPosts().size(), 1u);
}

TEST(AnalyticsSDKTest, RecordsEachStart) {
  AnalyticsSDK sdk;
  sdk.startWithAppkey("k", 1, "appStore");
  sdk.startWithAppkey("k", 1, "appStore");
  ASSERT_EQ(sdk.starts().size(), 2u);
  EXPECT_EQ(sdk.starts()[1].reportPolicy, 1);
  EXPECT_EQ(sdk.starts()[1].channel, "appStore");
}

// Writes a file with wrongly typed values among good ones: a number in a text field leaves it
// empty, and a number in a list is skipped.
TEST(ServiceSettingsTest, ReadsTheFileAndRebasesAddresses) {
  auto path = std::filesystem::path(ANIMORA_TEST_OUTPUT_DIR) / "services.json";
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << R"({"shareAppKey":"0123456789abcdef01234567","sinaAppKey":"1234567890",
    "uploadUrl":"http://127.0.0.1:8080/qiniu/upload","communityBaseUrl":"http://127.0.0.1:8080/",
    "installedApps":["qq", 3, "wxsession"], "qqAppKey": 5})";
  ServiceSettings s = ServiceSettings::fromFile(path.string());
  EXPECT_EQ(s.shareAppKey, "0123456789abcdef01234567");
  EXPECT_EQ(s.sinaAppKey, "1234567890");
  EXPECT_EQ(s.qqAppKey, "");  // not text: left empty
  EXPECT_EQ(s.installedApps, (std::vector<std::string>{"qq", "wxsession"}));
  // rebase() swaps the leading scheme, host and port and keeps the path behind them.
  s.rebase("http://127.0.0.1:8080", "http://127.0.0.1:4321");
  EXPECT_EQ(s.uploadUrl, "http://127.0.0.1:4321/qiniu/upload");
  EXPECT_EQ(s.communityBaseUrl, "http://127.0.0.1:4321/");

  // A missing file, a top-level array and broken JSON all throw rather than give empty settings.
  EXPECT_THROW(ServiceSettings::fromFile((path.parent_path() / "none.json").string()), std::runtime_error);
  EXPECT_THROW(ServiceSettings::fromJson("[1]"), std::runtime_error);
  EXPECT_THROW(ServiceSettings::fromJson("{"), std::exception);
}

// The same rules hold for these fields: the stray number in serviceHosts is dropped, and all three
// addresses move to the new port.
TEST(ServiceSettingsTest, TheCommunityAndAccountAddressesAreReadAndRebased) {
  ServiceSettings s = ServiceSettings::fromJson(R"({"communityParentDomain":"animora.example",
    "serviceHosts":["films.example", 1], "accountServiceUrl":"http://127.0.0.1:8080/",
    "productUrl":"http://127.0.0.1:8080/", "sinaRedirectUrl":"http://127.0.0.1:8080/connect/weibo/callback"})");
  EXPECT_EQ(s.communityParentDomain, "animora.example");
  EXPECT_EQ(s.serviceHosts, (std::vector<std::string>{"films.example"}));
  s.rebase("http://127.0.0.1:8080", "http://127.0.0.1:4321");
  EXPECT_EQ(s.accountServiceUrl, "http://127.0.0.1:4321/");
  EXPECT_EQ(s.productUrl, "http://127.0.0.1:4321/");
  EXPECT_EQ(s.sinaRedirectUrl, "http://127.0.0.1:4321/connect/weibo/callback");
}

// Reads the settings file in the source tree, not a made-up one, so an account field left out
// there fails here.
TEST(ServiceSettingsTest, ThePackagedFileHasEveryAccount) {
  ServiceSettings s =
      ServiceSettings::fromFile(std::string(ANIMORA_SOURCE_DIR) + "/resources/conf/services.json");
  for (const std::string* value : {&s.shareAppKey, &s.wechatAppId, &s.wechatAppSecret, &s.sinaAppKey, &s.sinaAppSecret,
                                   &s.sinaRedirectUrl, &s.qqAppId, &s.qqAppKey, &s.productUrl, &s.analyticsChannel,
                                   &s.videoPlayerAppKey, &s.uploadUrl, &s.communityBaseUrl})
    EXPECT_FALSE(value->empty());
  EXPECT_EQ(s.analyticsChannel, "appStore");
  // Lengths and a prefix are checked too, so a value of the wrong shape fails even though it is
  // not empty.
  EXPECT_EQ(s.shareAppKey.size(), 24u);
  EXPECT_EQ(s.wechatAppId.rfind("wx", 0), 0u);
  EXPECT_EQ(s.wechatAppId.size(), 18u);
  EXPECT_EQ(s.videoPlayerAppKey.size(), 9u);
}

}  // namespace
}  // namespace platform::sdk
