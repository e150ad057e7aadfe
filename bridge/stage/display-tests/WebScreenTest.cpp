#include "app/shell/Common.h"
#include "app/shell/QorMobileTheme.h"
#include "bridge/stage/display-tests/StageWebFixture.h"
#include "engine/assets/AssetManager.h"
#include "platform/scene/Texture.h"
#include "platform/scene/TextureAtlas.h"
#include "platform/scene/tests/TapOn.h"
#include "platform/ui/Button.h"
#include "platform/ui/Header.h"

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
  EXPECT_FALSE(web->isPageLoaded());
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
  EXPECT_TRUE(pump([&] { return web->isPageLoaded(); })) << "the page's load completed";
  EXPECT_EQ(screen->flag, BaseScreen::kFailed);
  screen->failureButton()->dispatchEventWith(platform::ui::Button::TRIGGERED);
  EXPECT_FALSE(web->isPageLoaded()) << "a new load is under way";
  screen->loadingButton()->dispatchEventWith(platform::ui::Button::TRIGGERED);
  EXPECT_EQ(screen->flag, BaseScreen::kLoading);
  EXPECT_EQ(screen->loadingButton()->parent(), screen->reloadView().get());
  EXPECT_EQ(screen->failureButton()->parent(), nullptr);
  ASSERT_TRUE(waitForFlag(screen, BaseScreen::kPage));
  EXPECT_TRUE(web->isPageLoaded());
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

// Fingers on the stage view, handed to the scene graph as the application's
// stage does.
class GraphInput : public pn::StageView::Input {
 public:
  explicit GraphInput(platform::SceneGraph& graph) : graph_(graph) {}
  void touches(const std::vector<platform::TouchSample>& samples) override { graph_.injectTouches(samples); }
  void typed(const std::string&) override {}
  void backspace() override {}

 private:
  platform::SceneGraph& graph_;
};

// The close button of the publish page's header, in the application's theme
// with a UI atlas holding its 96-point "close" icon (the cross drawn over
// the middle half of the cell), the stage shown by a screen pushed on a
// navigation controller that allows swipe-back: a finger put down anywhere
// on the cross and lifted closes the screen, on its left arm (near the
// window's left edge) as well as its right, over the page and over the
// reload view alike.
TEST_F(WebScreenTest, AFingerOnTheCloseCrossClosesThePublishScreen) {
  QorMobileTheme::create();
  auto atlas = std::make_shared<platform::TextureAtlas>(platform::Texture::empty(96, 96));
  atlas->addRegion("close", platform::Rectangle(0, 0, 96, 96));
  auto assets = std::make_shared<tarvine::AssetManager>();
  assets->addTextureAtlas("mainUI", atlas);
  Common::instance().setAssetManager(assets);
  auto stageScreen = std::make_shared<pn::ViewController>();
  stageView->removeFromSuperview();
  stageScreen->view()->addSubview(stageView);
  auto nav = pn::NavigationController::withRoot(std::make_shared<pn::ViewController>());
  nav->pushViewController(stageScreen, false);
  nav->setSwipeBackEnabled(true);
  window->setRootViewController(nav);
  auto input = std::make_shared<GraphInput>(*graph);
  stageView->setInput(input);

  struct Case {
    const char* name;
    bool pageFound;
    double fx, fy;  // the touch on the icon, as fractions of its size
  };
  const Case cases[] = {
      {"the cross's upper left arm over the page", true, 0.30, 0.30},
      {"the cross's lower left arm over the page", true, 0.30, 0.70},
      {"the cross's left arms' middle over the reload view", false, 0.28, 0.50},
      {"the cross's upper right arm over the reload view", false, 0.70, 0.30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BackManager::resetInstance();
    tarvine::ConfigInfo::instance()->communityPublishUrl =
        c.pageFound ? url("/pages/publish.html?scriptId=") : closedAddress() + "?scriptId=";
    auto screen = std::make_shared<PublishScreen>();
    Value context = Value::map();
    context.set("scriptId", Value("900000000000000000003"));
    screen->setContext(context);
    int completes = 0;
    screen->addEventListener("complete", platform::callable_fn<void(platform::Event&)>(
                                             owner.get(), [&](platform::Event&) { ++completes; }));
    showScreen(screen, *stageRoot);
    if (c.pageFound) {
      ASSERT_TRUE(waitForTitle("发布作品"));
    } else {
      ASSERT_TRUE(waitForFlag(screen, BaseScreen::kFailed));
    }
    auto header = screen->header();
    ASSERT_TRUE(header);
    std::shared_ptr<platform::ui::Button> close;
    for (int i = 0; i < header->numChildren() && !close; ++i)
      close = std::dynamic_pointer_cast<platform::ui::Button>(header->getChildAt(i));
    ASSERT_TRUE(close);
    // The icon on the stage: inside the header, clear of the screen's left edge.
    const platform::Rectangle icon = close->getBounds(graph->stage().get());
    const platform::Rectangle bar = header->getBounds(graph->stage().get());
    EXPECT_GT(icon.x, bar.x);
    EXPECT_GE(icon.y, bar.y);
    EXPECT_LE(icon.y + icon.height, bar.y + bar.height + 0.5);

    // The finger in window points: down, a point's move, up.
    const platform::Point px = platform::test::nativePointOf(
        *graph, platform::Point(icon.x + icon.width * c.fx, icon.y + icon.height * c.fy));
    const pn::Point at{px.x * stageView->frame().width / 750, px.y * stageView->frame().height / 1334};
    window->sendTouch(pn::TouchPhase::Began, at);
    platform::RunLoop::main().advance(16);
    window->sendTouch(pn::TouchPhase::Moved, {at.x + 1, at.y});
    platform::RunLoop::main().advance(16);
    window->sendTouch(pn::TouchPhase::Ended, {at.x + 1, at.y});
    platform::RunLoop::main().advance(16);
    EXPECT_EQ(completes, 1) << "at " << at.x << ", " << at.y;
    EXPECT_EQ(BackManager::instance().length(), 0u);
    EXPECT_EQ(nav->viewControllers().size(), 2u) << "the tap is no swipe back";
    stageRoot->removeChild(screen);
  }
  Common::resetInstance();
  platform::ui::Theme::uninstall();
}

}  // namespace
}  // namespace kestrova::app
