#include "bridge/stage/display-tests/StageWebFixture.h"
#include "platform/ui/Button.h"

namespace kestrova::app {
namespace {

class WebScreenTest : public StageWebFixture {
 protected:
  // The address of a page that cannot load.
  static std::string closedAddress() {
    tools::LoopbackServer gone;
    gone.start();
    const std::string address = gone.baseUrl() + "/pages/bridge.html";
    gone.stop();
    return address;
  }
  bool waitForFlag(const std::shared_ptr<BaseScreen>& screen, int flag) {
    return pump([&] { return screen->flag == flag; });
  }
};

TEST_F(WebScreenTest, TheNativeViewFollowsTheControlsPlaceSizeAndVisibility) {
  auto parent = std::make_shared<platform::Sprite>();
  stageRoot->addChild(parent);
  auto bridge = WebViewBridge::create();
  bridge->setWidth(300);
  parent->addChild(bridge);
  // Only the explicit width: the automatic size is 300 x 0, sent as 300 x 1.
  ASSERT_TRUE(pump([&] { return page()->frame().width == 150; }, 5s));
  EXPECT_EQ(bridge->width(), 300);
  EXPECT_EQ(bridge->height(), 0);
  EXPECT_EQ(page()->frame(), (pn::Rect{0, 20, 150, 0}));

  // Placed at (100, 60) and scaled by 2: twice the size, at the scaled place.
  parent->setX(100);
  parent->setY(60);
  parent->setScaleX(2);
  parent->setScaleY(2);
  bridge->setSize(200, 100);
  ASSERT_TRUE(pump([&] { return page()->frame().width == 200; }, 5s));
  EXPECT_EQ(page()->frame(), (pn::Rect{50, 50, 200, 100}));

  // Hiding an ancestor hides the native view on a later frame; showing it shows it again.
  ASSERT_TRUE(pump([&] { return !page()->isHidden(); }, 5s));
  parent->setVisible(false);
  ASSERT_TRUE(pump([&] { return page()->isHidden(); }, 5s));
  parent->setVisible(true);
  ASSERT_TRUE(pump([&] { return !page()->isHidden(); }, 5s));
  // Off the stage it is hidden.
  parent->removeChild(bridge);
  EXPECT_TRUE(page()->isHidden());
  bridge->dispose();
  EXPECT_TRUE(ane::WebViewExtension::pools().empty());
  EXPECT_EQ(page()->superview(), nullptr);
  EXPECT_THROW(bridge->setUseNative(true), std::logic_error);
}

TEST_F(WebScreenTest, AFailedLoadShowsTheReloadViewUntilAReloadCompletes) {
  auto screen = showScreen(std::make_shared<BaseScreen>(), *stageRoot);
  const auto& web = screen->webView();
  web->loadURL(closedAddress());
  ASSERT_TRUE(waitForFlag(screen, BaseScreen::kFailed));
  ASSERT_TRUE(screen->reloadView());
  EXPECT_EQ(screen->reloadView()->parent(), screen.get());
  EXPECT_EQ(web->parent(), nullptr);
  EXPECT_EQ(screen->failureButton()->parent(), screen->reloadView().get());
  ASSERT_TRUE(pump([&] { return page()->isHidden(); }, 5s));  // the page view hides with its control

  // Tapping "404" reloads the same address: it fails again and "404" is back.
  screen->failureButton()->dispatchEventWith(platform::ui::Button::TRIGGERED);
  EXPECT_EQ(screen->flag, BaseScreen::kLoading);
  EXPECT_EQ(screen->loadingButton()->parent(), screen->reloadView().get());
  EXPECT_EQ(screen->failureButton()->parent(), nullptr);
  ASSERT_TRUE(waitForFlag(screen, BaseScreen::kFailed));
  EXPECT_EQ(screen->failureButton()->parent(), screen->reloadView().get());
  EXPECT_EQ(screen->loadingButton()->parent(), nullptr);

  // The site is back: two taps start two loads and show one loading button;
  // the completed load brings the page back.
  std::string good = url("/pages/bridge.html");
  web->loadURL(good);  // completes unheard: the screen listens only during a reload
  ASSERT_TRUE(waitForTitle("桥页"));
  EXPECT_EQ(screen->flag, BaseScreen::kFailed);
  screen->failureButton()->dispatchEventWith(platform::ui::Button::TRIGGERED);
  screen->loadingButton()->dispatchEventWith(platform::ui::Button::TRIGGERED);
  EXPECT_EQ(screen->flag, BaseScreen::kLoading);
  EXPECT_EQ(screen->loadingButton()->parent(), screen->reloadView().get());
  EXPECT_EQ(screen->failureButton()->parent(), nullptr);
  ASSERT_TRUE(waitForFlag(screen, BaseScreen::kPage));
  EXPECT_EQ(screen->reloadView()->parent(), nullptr);
  EXPECT_EQ(web->parent(), screen.get());
  ASSERT_TRUE(pump([&] { return !page()->isHidden(); }, 5s));
}

TEST_F(WebScreenTest, ThePublishScreensBackEndsItOnceWithoutAShare) {
  tarvine::ConfigInfo::instance()->communityPublishUrl = url("/pages/publish.html?scriptId=");
  auto screen = std::make_shared<PublishScreen>();
  Value context = Value::map();
  context.set("scriptId", Value("900000000000000000002"));
  screen->setContext(context);
  std::vector<std::string> completes;
  screen->addEventListener("complete", platform::callable_fn<void(platform::Event&)>(owner.get(), [&](platform::Event& e) {
    completes.push_back(e.data().isNullish() ? "no data" : "data");
  }));
  showScreen(screen, *stageRoot);
  EXPECT_EQ(screen->publishUrl(), url("/pages/publish.html?scriptId=900000000000000000002"));
  EXPECT_EQ(BackManager::instance().length(), 1u);
  // The native shell's finish reaches the top of the back stack.
  BackManager::instance().call();
  EXPECT_EQ(BackManager::instance().length(), 0u);
  EXPECT_EQ(completes, (std::vector<std::string>{"no data"}));
  // A late "published" (a context without "clear") ends nothing twice.
  screen->onPublished({Value::map({{"weiboId", Value("w")}})});
  screen->onBack();
  EXPECT_EQ(completes, (std::vector<std::string>{"no data"}));
  EXPECT_TRUE(host->calls.empty() || host->calls.back().rfind("share", 0) != 0);
}

}  // namespace
}  // namespace kestrova::app
