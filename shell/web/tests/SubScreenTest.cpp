/*
 * Puts a sub screen on a real navigation stack and checks its views, its mark in the user agent
 * and its handling of memory warnings and load results. Pushing the screen builds its page
 * container, so the tests force the network state first and read webViewSuperView afterwards. The
 * load callbacks are called directly, with no page having to arrive.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/native/MemoryWarning.h"
#include "platform/native/NavigationController.h"
#include "platform/native/URLCache.h"
#include "platform/native/UIDriver.h"
#include "platform/native/Window.h"
#include "shell/app/KSVshowToastText.h"
#include "shell/web/KSVOpenScreenViewController.h"
#include "shell/web/KSVTool.h"
#include "shell/web/tests/WebTestSupport.h"

namespace kestrova::shell {
namespace {

namespace pn = platform::native;

class SubScreenTest : public testing::WebTest {
 protected:
  void SetUp() override {
    WebTest::SetUp();
    // The toast object is shared between tests, so it is reset before and after each one;
    // otherwise an old message could satisfy toastShows.
    KSVshowToastText::resetShared();
    window = pn::Window::make(pn::Screen::mainBounds());
    navigation = pn::NavigationController::withRoot(std::make_shared<pn::ViewController>());
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    sub = std::make_shared<KSVOpenScreenViewController>();
    sub->setUrl("https://www.animora.example/mobile/sub");
  }
  void TearDown() override {
    KSVshowToastText::resetShared();
    window.reset();
    WebTest::TearDown();
  }
  // Looks for the tag in the stored UserAgent default. When no agent is stored the answer is
  // false.
  bool agentHasSubTag() {
    auto agent = pn::UserDefaults::standardUserDefaults().stringForKey("UserAgent");
    return agent && agent->find(KSVTool::kSubwebTag) != std::string::npos;
  }
  bool toastShows(const std::string& text) {
    auto texts = pn::UIDriver(window).visibleTexts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }

  std::shared_ptr<pn::Window> window;
  std::shared_ptr<pn::NavigationController> navigation;
  std::shared_ptr<KSVOpenScreenViewController> sub;
};

TEST_F(SubScreenTest, OpenedWithoutNetworkItShowsTheNoNetworkViewAndTheToast) {
  pn::NetworkStatus::setForced(pn::NetworkType::NotReachable);
  navigation->pushViewController(sub, false);
  auto container = sub->webViewSuperView;
  ASSERT_TRUE(container);
  EXPECT_EQ(container->frame(), (pn::Rect{0, 0, 375, 667}));
  // The web view starts below the 20 point status bar, leaving 667 - 20 = 647 points of height.
  EXPECT_EQ(container->ksvWebView->frame(), (pn::Rect{0, 20, 375, 647}));
  EXPECT_FALSE(container->noNetWorkView->isHidden());
  EXPECT_TRUE(container->ksvWebView->isHidden());
  EXPECT_FALSE(container->statusBarBackgoundView->isHidden());
  EXPECT_EQ(sub->MyView->backgroundColor().rgbValue(), 0xFF5B5Du);
  EXPECT_TRUE(toastShows(KSVOpenScreenViewController::kNoNetworkToast));
  EXPECT_TRUE(navigation->isNavigationBarHidden());
  EXPECT_TRUE(agentHasSubTag());
}

TEST_F(SubScreenTest, ComingBackKeepsThePageAndTheTagFollowsTheScreen) {
  pn::NetworkStatus::setForced(pn::NetworkType::Wifi);
  navigation->pushViewController(sub, false);
  auto container = sub->webViewSuperView;
  ASSERT_TRUE(container);
  EXPECT_TRUE(agentHasSubTag());
  // Covering the sub screen must remove the tag, since the user agent default is shared with the
  // other web views.
  navigation->pushViewController(std::make_shared<pn::ViewController>(), false);
  EXPECT_FALSE(agentHasSubTag());
  navigation->popViewController(false);
  // The same container pointer means the page was kept while covered and not built again.
  EXPECT_EQ(sub->webViewSuperView, container);
  EXPECT_TRUE(agentHasSubTag());
  navigation->popViewController(false);
  EXPECT_FALSE(agentHasSubTag());
}

TEST_F(SubScreenTest, AMemoryWarningEmptiesTheUrlCacheAndKeepsThePage) {
  pn::NetworkStatus::setForced(pn::NetworkType::Wifi);
  navigation->pushViewController(sub, false);
  auto container = sub->webViewSuperView;
  // The counter may already be above zero from earlier tests, so just its rise is checked.
  const int before = pn::URLCache::sharedURLCache().emptied();
  pn::MemoryWarning::post();
  platform::RunLoop::main().advance(0);
  EXPECT_GT(pn::URLCache::sharedURLCache().emptied(), before);
  EXPECT_EQ(sub->webViewSuperView, container);
}

TEST_F(SubScreenTest, AFinishedLoadTurnsTheCachesDown) {
  pn::NetworkStatus::setForced(pn::NetworkType::Wifi);
  navigation->pushViewController(sub, false);
  sub->webViewDidFinishLoad(*sub->webViewSuperView->ksvWebView);
  auto& d = pn::UserDefaults::standardUserDefaults();
  EXPECT_EQ(d.objectForKey("WebKitCacheModelPreferenceKey").toNumber(), 0);
  EXPECT_FALSE(d.boolForKey("WebKitDiskImageCacheEnabled"));
  // This setting is checked for being stored as a boolean; its value is not examined.
  EXPECT_TRUE(d.objectForKey("WebKitOfflineWebApplicationCacheEnabled").isBool());
  EXPECT_TRUE(sub->webViewSuperView->loadingView->isHidden());
  // The loading view is hidden at once, but the web view is checked after the loop has had a turn.
  // It must be visible before the failures below, or an ignored cancellation could not be told
  // from a handled one.
  platform::RunLoop::main().advance(0);
  EXPECT_FALSE(sub->webViewSuperView->ksvWebView->isHidden());
  // Cancelled loads change nothing; real failures show the no-network view.
  sub->didFailLoadWithError(*sub->webViewSuperView->ksvWebView, {-999, "", ""});
  EXPECT_FALSE(sub->webViewSuperView->ksvWebView->isHidden());
  sub->didFailLoadWithError(*sub->webViewSuperView->ksvWebView, {-1009, "", ""});
  EXPECT_TRUE(sub->webViewSuperView->ksvWebView->isHidden());
  EXPECT_FALSE(sub->webViewSuperView->noNetWorkView->isHidden());
}

}  // namespace
}  // namespace kestrova::shell
