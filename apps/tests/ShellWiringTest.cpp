/*
 * Installs ShellWiring, then acts on one part of the shell and checks that another part answers.
 * Sign-in has to reach the cookie store and the home screen's stack, the agreement link a screen,
 * a page action the share SDK. The fixture clears the process-wide cookies, defaults and community
 * settings first and installs the wiring last, so each test starts from known shared state. The
 * tests go through the public entry points and then look at stacks, cookies or SDK data.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "apps/ShellWiring.h"
#include "bridge/native/ANEAppDelegate.h"
#include "platform/runtime/AppDirs.h"
#include "platform/core/tests/TestWorld.h"
#include "platform/native/Screen.h"
#include "platform/native/UserDefaults.h"
#include "platform/native/CookieStore.h"
#include "platform/native/NavigationController.h"
#include "platform/sdk/ShareSDK.h"
#include "platform/sdk/WeChatLogin.h"
#include "shell/account/AccountSignIn.h"
#include "shell/account/KSVLoginViewController.h"
#include "shell/account/ServiceAgreementLink.h"
#include "shell/home/HomePageActions.h"
#include "shell/home/KSVHomeViewController.h"
#include "shell/share/QiniuProgressViewHolder.h"
#include "shell/web/CommunitySettings.h"
#include "shell/web/KSVServiceAgreementViewController.h"

namespace {

namespace pn = platform::native;
using host::ShellWiring;
using kestrova::shell::AccountSignIn;
using kestrova::shell::KSVHomeViewController;

class ShellWiringTest : public platform::test::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    // The folder carries the running test's name, so tests don't read each other's storage, and
    // remove_all drops what an earlier run left there.
    const auto root = std::filesystem::path(ANIMORA_TEST_OUTPUT_DIR) / "shell-wiring" /
                      ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(root);
    platform::AppDirs::setFolders(ANIMORA_APP_DIR, root / "storage", root / "cache");
    platform::AppDirs::createWritableFolders();
    pn::CookieStore::resetShared();
    pn::UserDefaults::resetStandard();
    pn::Screen::setMain({375, 667}, 2);
    kestrova::shell::CommunitySettings::reset();
    // Has to follow reset(). The cookie test relies on it: "site.test" here gives the cookie
    // domain ".site.test".
    kestrova::shell::CommunitySettings::shared().parentDomain = "site.test";
    ShellWiring::install();
  }
  // Clears the same shared stores as SetUp, so that no login cookie or setting reaches a later
  // test in this process.
  void TearDown() override {
    kestrova::shell::CommunitySettings::reset();
    pn::CookieStore::resetShared();
    pn::UserDefaults::resetStandard();
    TestWorld::TearDown();
  }

  // Finds the first cookie of that name, or null. The pointer leads into a static copy of the
  // store that the next call replaces, so finish with one result before asking for another.
  static const pn::Cookie* cookie(const std::string& name) {
    static std::vector<pn::Cookie> all;
    all = pn::CookieStore::shared().cookies();
    auto it = std::find_if(all.begin(), all.end(), [&](const pn::Cookie& c) { return c.name == name; });
    return it == all.end() ? nullptr : &*it;
  }
};

TEST_F(ShellWiringTest, ASignInWritesTheLoginCookiesForTheSite) {
  // The reply's tokenId is what should come back as the value of qor_sso_t: "t-7" in, "t-7" out.
  const platform::Value reply =
      platform::Value::map({{"data", platform::Value::map({{"id", "7"}, {"nickname", "阿明"}, {"tokenId", "t-7"}})}});
  ASSERT_EQ(AccountSignIn::store(reply), AccountSignIn::Outcome::SignedIn);
  const pn::Cookie* token = cookie("qor_sso_t");
  ASSERT_NE(token, nullptr);
  EXPECT_EQ(token->value, "t-7");
  EXPECT_EQ(token->domain, ".site.test");
  EXPECT_TRUE(token->secure);
  EXPECT_NE(cookie("qor_sso_d"), nullptr);
}

TEST_F(ShellWiringTest, ASignInFromAnotherStackEndsOnTheHomeScreensStack) {
  auto home = KSVHomeViewController::sharedHomeViewController();
  auto homeStack = pn::NavigationController::withRoot(home);
  // With this extra screen the home stack holds two. Without it the final size check would pass
  // even if returnHome did nothing.
  homeStack->pushViewController(std::make_shared<pn::ViewController>(), false);
  // The login screen on a stack of its own (not the home screen's).
  auto loginStack = pn::NavigationController::withRoot(std::make_shared<pn::ViewController>());
  loginStack->pushViewController(std::make_shared<pn::ViewController>(), false);

  // Only the login stack is handed over, so the home stack can be popped only if the wiring finds
  // it by way of the shared home controller.
  AccountSignIn::returnHome(loginStack);

  ASSERT_EQ(homeStack->viewControllers().size(), 1u);
  EXPECT_EQ(homeStack->viewControllers().front(), home);
}

TEST_F(ShellWiringTest, TheHomeScreenAsksForTheLoginScreen) {
  auto made = KSVHomeViewController::makeLoginScreen();
  ASSERT_NE(made, nullptr);
  // The same object, not just the same type: the home screen has to be given the shared login
  // controller.
  EXPECT_EQ(made, kestrova::shell::KSVLoginViewController::shardManager());
}

TEST_F(ShellWiringTest, TheAgreementLinksOpenANewServiceAgreementScreen) {
  auto stack = pn::NavigationController::withRoot(std::make_shared<pn::ViewController>());
  kestrova::shell::ServiceAgreementLink::open(stack);
  auto first = std::dynamic_pointer_cast<kestrova::shell::KSVServiceAgreementViewController>(stack->topViewController());
  ASSERT_NE(first, nullptr);
  // Popping takes the first screen off the stack, but `first` still owns it. Its address therefore
  // can't be reused, and the pointer comparison below really tells a new screen from the old one.
  stack->popViewController(false);
  kestrova::shell::ServiceAgreementLink::open(stack);
  auto second = stack->topViewController();
  EXPECT_NE(std::dynamic_pointer_cast<kestrova::shell::KSVServiceAgreementViewController>(second), nullptr);
  EXPECT_NE(second, first);
}

TEST_F(ShellWiringTest, APageActionsShareFillsTheShareSheetsData) {
  auto model = kestrova::shell::shareModel::modelWithDictionary(
      platform::Value::map({{"author", "阿明"}, {"share_url", "https://site.test/s/1"}}));
  kestrova::shell::HomePageActions().openShareSheet(model, nullptr);
  auto& data = platform::sdk::ShareSDK::shared().shareData();
  // The title is built from the author: "阿明" followed by "的作品".
  EXPECT_EQ(data.targets[platform::sdk::ShareSDK::WX_SESSION].title, "阿明的作品");
  EXPECT_EQ(data.urlResource.url, "https://site.test/s/1");
}

TEST_F(ShellWiringTest, TheHomeScreenKeepsTheUploadStrip) {
  auto home = KSVHomeViewController::sharedHomeViewController();
  // The cast goes through the object's real type, so it is null unless the shared home controller
  // also implements the holder interface.
  EXPECT_NE(dynamic_cast<kestrova::shell::QiniuProgressViewHolder*>(home.get()), nullptr);
}

TEST_F(ShellWiringTest, WeChatsAnswerTravelsThroughTheDelegatesOpenURLHook) {
  auto& sdk = platform::sdk::WeChatLogin::shared();
  sdk.registerApp("wxtest");
  sdk.setInstalled(true);
  sdk.setAnswerCode("c-1");
  ASSERT_TRUE(sdk.sendAuthReq("snsapi_userinfo", "s-1"));
  EXPECT_TRUE(sdk.handledURLs().empty());
  // No time passes, but the loop gets to run the waiting answer. Until then handledURLs() is
  // empty, which shows that sendAuthReq doesn't answer from inside the call.
  platform::RunLoop::main().advance(0);
  ASSERT_FALSE(sdk.handledURLs().empty());
  // The app id becomes the scheme, and the answer code and the request's state come back as the
  // query: "wxtest", "c-1" and "s-1".
  EXPECT_EQ(sdk.handledURLs().front(), "wxtest://oauth?code=c-1&state=s-1");
}

}  // namespace
