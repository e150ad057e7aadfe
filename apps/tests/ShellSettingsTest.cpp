/*
 * Checks how ShellSettings::install takes one ServiceSettings, refuses addresses that may not be
 * used, and spreads the rest over the account, community, home and WeChat settings. It returns an
 * empty string on success and the reason otherwise, which is what the tables of cases test. The
 * later tests install a valid set first and then read the shared settings objects it filled. Those
 * objects outlast a test, so the fixture resets the community settings afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/ShellSettings.h"
#include "platform/core/tests/TestWorld.h"
#include "platform/sdk/WeChatLogin.h"
#include "shell/account/AccountSettings.h"
#include "shell/home/HomeSettings.h"
#include "shell/web/CommunitySettings.h"

namespace {

using host::ShellSettings;
using platform::sdk::ServiceSettings;

class ShellSettingsTest : public platform::test::TestWorld {
 protected:
  // The community settings go first, while the base fixture's world is still up.
  void TearDown() override {
    kestrova::shell::CommunitySettings::reset();
    TestWorld::TearDown();
  }

  // A complete set in which all addresses but the caller's are valid https. A refusal can then
  // come only from the address under test.
  static ServiceSettings services(const std::string& accounts) {
    ServiceSettings s;
    s.accountServiceUrl = accounts;
    s.communityBaseUrl = "https://www.animora.example/";
    s.uploadUrl = "https://up.animora.example/upload";
    s.communityParentDomain = "animora.example";
    s.serviceHosts = {"films.animora-cdn.example"};
    s.wechatAppId = "wx-app";
    s.wechatAppSecret = "wx-secret";
    return s;
  }
};

TEST_F(ShellSettingsTest, TheAccountServiceMustBeHttpsUnlessPlainHttpIsAllowed) {
  struct Case {
    std::string address;
    bool allowPlainHttp;
    bool accepted;
  };
  // The flag adds plain http and nothing else: ftp stays refused with it, and so does an empty
  // address.
  const std::vector<Case> cases = {
      {"https://api.animora.example/", false, true},
      {"http://api.animora.example/", false, false},
      {"http://127.0.0.1:4321/", true, true},
      {"ftp://api.animora.example/", true, false},
      {"", true, false},
  };
  for (const Case& c : cases) {
    // An empty result means accepted, so refused.empty() is compared directly with the expected
    // outcome; the reason is printed when they differ.
    const std::string refused = ShellSettings::install(services(c.address), c.allowPlainHttp);
    EXPECT_EQ(refused.empty(), c.accepted) << c.address << ": " << refused;
  }
}

TEST_F(ShellSettingsTest, EveryAddressCarryingATokenIsHttpsOrLoopbackWithTheTestSetting) {
  enum class Which { Accounts, Community, Upload };
  struct Case {
    Which which;
    std::string address;
    bool allowPlainHttp;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {Which::Community, "https://www.animora.example/", false, true},
      {Which::Community, "http://www.animora.example/", false, false},
      {Which::Community, "http://www.animora.example/", true, false},
      {Which::Community, "http://127.0.0.1:4321/", true, true},
      {Which::Community, "http://127.0.0.1:4321/", false, false},
      {Which::Community, "http://127.evil.example/", true, false},
      {Which::Upload, "https://up.animora.example/upload", false, true},
      {Which::Upload, "http://up.animora.example/upload", false, false},
      {Which::Upload, "http://up.animora.example/upload", true, false},
      {Which::Upload, "http://localhost:4321/qiniu/upload", true, true},
      {Which::Upload, "ftp://up.animora.example/", true, false},
      {Which::Accounts, "http://api.animora.example/", true, false},
      {Which::Accounts, "http://[::1]:4321/", true, true},
  };
  for (const Case& c : cases) {
    ServiceSettings s = services("https://api.animora.example/");
    // A reference, so the assignment below changes the chosen field inside s. With a copy,
    // install() would see the valid defaults in each case and the refusals would not be tested.
    std::string& address = c.which == Which::Accounts    ? s.accountServiceUrl
                           : c.which == Which::Community ? s.communityBaseUrl
                                                         : s.uploadUrl;
    address = c.address;
    const std::string refused = ShellSettings::install(s, c.allowPlainHttp);
    EXPECT_EQ(refused.empty(), c.accepted) << c.address << " plain http " << c.allowPlainHttp << ": " << refused;
  }
}

TEST_F(ShellSettingsTest, OneFileFeedsTheAccountsThePagesTrustAndTheHomeAddresses) {
  ASSERT_EQ(ShellSettings::install(services("https://api.animora.example/"), false), "");

  const auto& accounts = kestrova::shell::AccountSettings::current();
  // The account address serves as the base; the route goes into the query of mobile.php.
  EXPECT_EQ(accounts.routeUrl("user/do-login"), "https://api.animora.example/mobile.php?r=user/do-login");
  EXPECT_EQ(accounts.weChatAppSecret, "wx-secret");
  EXPECT_EQ(platform::sdk::WeChatLogin::shared().appId(), "wx-app");

  const auto& community = kestrova::shell::CommunitySettings::shared();
  // "m." appears nowhere in the settings: the page counts as the site's because its host lies
  // under the parent domain animora.example.
  EXPECT_TRUE(community.isSitePage("https://m.animora.example/mobile"));
  EXPECT_FALSE(community.isSitePage("http://m.animora.example/mobile"));  // no plain http outside tests
  // This host is outside the parent domain and is accepted through the serviceHosts list.
  EXPECT_TRUE(community.isServiceUrl("https://films.animora-cdn.example/f.xml"));
  EXPECT_EQ(community.siteBaseUrl, "https://www.animora.example/");

  const auto& home = kestrova::shell::HomeSettings::shared();
  // The home settings hold the addresses without the closing slash, while the community settings
  // above keep it. Code that appends a path has to know which of the two it uses.
  EXPECT_EQ(home.siteBaseAddress, "https://www.animora.example");
  EXPECT_EQ(home.accountServiceBaseAddress, "https://api.animora.example");
}

TEST_F(ShellSettingsTest, WithoutAParentDomainTheSitesHostIsTrusted) {
  ServiceSettings s = services("http://127.0.0.1:4321/");
  s.communityBaseUrl = "http://127.0.0.1:4321/";
  // With no parent domain, trust falls back to the host of communityBaseUrl, here 127.0.0.1. Both
  // that address and the account address are plain http, so install() needs the flag to accept
  // them.
  s.communityParentDomain.clear();
  ASSERT_EQ(ShellSettings::install(s, true), "");
  EXPECT_TRUE(kestrova::shell::CommunitySettings::shared().isSitePage("http://127.0.0.1:4321/mobile"));
}

TEST_F(ShellSettingsTest, ThePackagedFileStartsTheShellWithoutTheTestSetting) {
  const ServiceSettings packaged =
      ServiceSettings::fromFile(std::string(ANIMORA_APP_DIR) + "/conf/services.json");
  // Reads the real conf/services.json with the flag off, so an empty account address or a plain
  // http address for accounts, community or upload in that file fails here.
  EXPECT_EQ(ShellSettings::install(packaged, false), "");
}

}  // namespace
