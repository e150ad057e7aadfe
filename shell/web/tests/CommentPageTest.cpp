/*
 * Drives the process-wide comment page controller on a stage view in a real window and checks what
 * it puts in the given rectangle: the page container, its no-network view or the login prompt. The
 * forced network type and the saved token pick the branch, so tests that show the page set them up
 * before calling show(). The same controller serves one test after another, which makes the
 * teardown part of the contract: whatever it shows has to go before the window does. Buttons are
 * pressed by sending their control event, so retry and login run through the same handlers as a
 * touch.
 */
#include <gtest/gtest.h>

#include "bridge/native/InteractiveContext.h"
#include "platform/native/MemoryWarning.h"
#include "platform/native/NavigationController.h"
#include "platform/native/URLCache.h"
#include "platform/native/UIDriver.h"
#include "platform/native/Window.h"
#include "shell/account/KSVArchiverTool.h"
#include "shell/app/KSVshowToastText.h"
#include "shell/web/KSVANEHelfCommentsViewController.h"
#include "shell/web/qorWindow.h"
#include "shell/web/tests/WebTestSupport.h"

namespace kestrova::shell {
namespace {

namespace pn = platform::native;
using State = KSVANEHelfCommentsViewController::State;

class LoginHome : public PageActionHost {
 public:
  std::shared_ptr<pn::NavigationController> navigation;
  std::shared_ptr<pn::NavigationController> homeNavigationController() override { return navigation; }
  void logout() override {}
  pn::ViewControllerRef makeLoginScreen() override {
    auto login = std::make_shared<pn::ViewController>();
    login->setTitle("login");
    return login;
  }
  void openShareSheet(const std::shared_ptr<shareModel>&, const platform::ObjectRef&) override {}
};

class CommentPageTest : public testing::WebTest {
 protected:
  void SetUp() override {
    WebTest::SetUp();
    KSVshowToastText::resetShared();
    window = pn::Window::make(pn::Screen::mainBounds());
    stage = std::make_shared<pn::ViewController>();
    window->setRootViewController(stage);
    window->makeKeyAndVisible();
  }
  // The controller outlives the fixture, so its view is removed while the window and the stage
  // still exist. Clearing the host and the token lets the next test start logged out and without a
  // LoginHome; the base teardown comes last.
  void TearDown() override {
    page().removeCommentView();
    qorWindow::sharedQorWindow()->setHost(nullptr);
    KSVArchiverTool::removeToken();
    window.reset();
    WebTest::TearDown();
  }
  static KSVANEHelfCommentsViewController& page() { return *KSVANEHelfCommentsViewController::sharedManager(); }
  // The rectangle ends at 230 + 437 = 667. What appears in it depends on the token and the network
  // at the moment of the call.
  void show() { page().initCreateWebView("https://www.animora.example/mobile/comment?id=1", stage, 0, 230, 375, 437); }

  std::shared_ptr<pn::Window> window;
  std::shared_ptr<pn::ViewController> stage;
};

TEST_F(CommentPageTest, WithoutNetworkTheNoNetworkViewShowsAndNothingLoads) {
  pn::NetworkStatus::setForced(pn::NetworkType::NotReachable);
  // With a token saved, a missing login can't explain the result: the offline state comes from the
  // network alone.
  KSVArchiverTool::saveToken("t", "u", "n");
  show();
  EXPECT_EQ(page().state(), State::Offline);
  auto container = page().webViewSuperView;
  ASSERT_TRUE(container);
  EXPECT_EQ(container->superview(), stage->view());
  EXPECT_EQ(container->frame(), (pn::Rect{0, 230, 375, 437}));
  // The page view is 20 shorter than its container: 437 - 20 = 417.
  EXPECT_EQ(container->ksvWebView->frame(), (pn::Rect{0, 0, 375, 417}));
  EXPECT_FALSE(container->noNetWorkView->isHidden());
  EXPECT_TRUE(container->ksvWebView->isHidden());
  EXPECT_EQ(container->ksvWebView->url(), "");
  EXPECT_EQ(container->backgroundColor().rgbValue(), 0xFFFFFFu);
  // The retry only tells, while the network is still missing.
  container->noNetWorkView->button()->sendActions(pn::ControlEvent::TouchUpInside);
  // The same container means the retry stopped before rebuilding anything; with a network it is
  // replaced, as the last test shows.
  EXPECT_EQ(page().webViewSuperView, container);
  pn::UIDriver driver(window);
  auto texts = driver.visibleTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "网络异常！请点击重新加载。"), texts.end());
  // The sub-page tag went in all the same.
  EXPECT_NE(pn::UserDefaults::standardUserDefaults().stringForKey("UserAgent")->find(KSVTool::kSubwebTag),
            std::string::npos);
}

TEST_F(CommentPageTest, WithoutALoginAWhitePromptCoversTheRectangle) {
  pn::NetworkStatus::setForced(pn::NetworkType::Wifi);
  page().initCreateWebView("https://www.animora.example/mobile/comment?id=1", stage, 0, 230, 375, 301);
  EXPECT_EQ(page().state(), State::LoginPrompt);
  // Without a token no container is made at all, so there is no page view that could load the
  // address.
  EXPECT_FALSE(page().webViewSuperView);
  auto prompt = page().ksvHelfScreenView;
  ASSERT_TRUE(prompt);
  EXPECT_EQ(prompt->superview(), stage->view());
  EXPECT_EQ(prompt->frame(), (pn::Rect{0, 230, 375, 301}));
  EXPECT_EQ(prompt->backgroundColor().rgbValue(), 0xFFFFFFu);
  // The odd height 301 tells the two roundings apart: the button's height is half of it cut to a
  // whole number, 150, while its centre keeps the exact half, 150.5.
  EXPECT_EQ(prompt->button->frame().height, 150);
  EXPECT_EQ(prompt->button->frame().width, 375);
  EXPECT_EQ(prompt->button->center(), (pn::Point{187.5, 150.5}));
  EXPECT_TRUE(prompt->button->image());

  page().removeCommentView();
  EXPECT_FALSE(page().ksvHelfScreenView);
  EXPECT_TRUE(stage->view()->subviews().empty());
  page().removeCommentView();  // nothing shown: nothing happens
  EXPECT_EQ(page().state(), State::None);
  EXPECT_EQ(page().myUrl, "https://www.animora.example/mobile/comment?id=1");  // kept until the next showing
}

TEST_F(CommentPageTest, ASecondShowWithoutALoginLeavesOnePromptThatTheRemovalTakes) {
  pn::NetworkStatus::setForced(pn::NetworkType::Wifi);
  show();
  // Holding the first prompt keeps its address from being used again, so the inequality below
  // proves that a new one was made.
  auto first = page().ksvHelfScreenView;
  ASSERT_TRUE(first);
  show();
  EXPECT_NE(page().ksvHelfScreenView, first);
  EXPECT_FALSE(first->superview()) << "the first prompt left with the second show";
  EXPECT_EQ(stage->view()->subviews().size(), 1u);
  page().removeCommentView();
  EXPECT_TRUE(stage->view()->subviews().empty());
}

TEST_F(CommentPageTest, AMemoryWarningEmptiesTheUrlCache) {
  page();  // made, it hears the warnings
  // The cache and its counter are shared by the whole process, so only growth over this starting
  // value means anything.
  const int before = pn::URLCache::sharedURLCache().emptied();
  pn::MemoryWarning::post();
  // Lets work waiting on the main loop run before the counter is read again.
  platform::RunLoop::main().advance(0);
  EXPECT_GT(pn::URLCache::sharedURLCache().emptied(), before);
}

TEST_F(CommentPageTest, ThePromptsButtonLeavesTheStageForTheLoginScreen) {
  pn::NetworkStatus::setForced(pn::NetworkType::Wifi);
  auto home = std::make_shared<LoginHome>();
  // The stack starts with an untitled root, so the title "login" on top can only come from the
  // screen the button brought.
  home->navigation = pn::NavigationController::withRoot(std::make_shared<pn::ViewController>());
  qorWindow::sharedQorWindow()->setHost(home);
  show();
  page().ksvHelfScreenView->button->sendActions(pn::ControlEvent::TouchUpInside);
  EXPECT_EQ(window->rootViewController(), home->navigation);
  EXPECT_EQ(home->navigation->topViewController()->title(), "login");
}

TEST_F(CommentPageTest, CancelledLoadsChangeNothingAndRealFailuresShowTheNoNetworkView) {
  KSVArchiverTool::saveToken("t", "u", "n");
  pn::NetworkStatus::setForced(pn::NetworkType::Wifi);
  show();
  auto container = page().webViewSuperView;
  ASSERT_TRUE(container);
  auto webView = container->ksvWebView;
  // Headless, the page view reports its load failed at once: let it stand in the loading state again.
  container->noNetWorkView->setHidden(true);
  // The code decides, not the text: -999 returns without touching the views, while -1009 below
  // swaps the page view for the no-network view and sets the Failed state.
  page().didFailLoadWithError(*webView, {-999, "", "cancelled"});
  EXPECT_TRUE(container->noNetWorkView->isHidden());
  page().didFailLoadWithError(*webView, {-1009, "", "offline"});
  EXPECT_FALSE(container->noNetWorkView->isHidden());
  EXPECT_TRUE(webView->isHidden());
  EXPECT_EQ(page().state(), State::Failed);

  // A second showing reuses the container.
  page().initCreateWebView("https://www.animora.example/mobile/comment?id=2", stage, 0, 230, 375, 437);
  EXPECT_EQ(page().webViewSuperView, container);
  // The retry rebuilds it from scratch once the network is there.
  container->noNetWorkView->button()->sendActions(pn::ControlEvent::TouchUpInside);
  EXPECT_NE(page().webViewSuperView, container);
  EXPECT_FALSE(container->superview());
  // The second showing replaced the stored address, and the rebuild after the retry keeps that
  // newer one, not id=1.
  EXPECT_EQ(page().myUrl, "https://www.animora.example/mobile/comment?id=2");
}

}  // namespace
}  // namespace kestrova::shell
