/*
 * Builds a working web view over a scene graph for each test and lets the test drive it from C++.
 * SetUp brings up the server, the native window and then the scene graph. A test puts a screen on
 * the stage, loads a page and exchanges messages with it through the helpers, whose waits go
 * through pump. The run loop, cookies, managers and web view are shared by the process, so SetUp
 * and TearDown reset them between tests.
 */
#pragma once
// The fixture of the display tests of the web view over the stage: a
// loopback server with the test pages, the native window with the stage
// view under its root view controller (shown through the presenter), the
// extension declared with the application bridge, a stand-in native shell,
// and a running scene graph whose root takes the controls under test.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/BackManager.h"
#include "app/shell/NativeBridge.h"
#include "app/shell/SecurityManager.h"
#include "bridge/native/ExtensionEntry.h"
#include "bridge/native/InteractiveContext.h"
#include "bridge/native/UIWebViewController.h"
#include "bridge/native/tests/NativeTestSupport.h"
#include "bridge/stage/ApplicationBridge.h"
#include "bridge/stage/BaseScreen.h"
#include "bridge/stage/LocationChangeEvent.h"
#include "bridge/stage/PublishScreen.h"
#include "bridge/stage/WebViewBridge.h"
#include "engine/foundation/Base64.h"
#include "engine/model/ConfigInfo.h"
#include "platform/core/RunLoop.h"
#include "platform/native/CookieStore.h"
#include "platform/native/GtkSupport.h"
#include "platform/native/Screen.h"
#include "platform/native/Snapshot.h"
#include "platform/native/StageView.h"
#include "platform/native/UIDriver.h"
#include "platform/native/ViewController.h"
#include "platform/native/WindowPresenter.h"
#include "platform/runtime/AppDirs.h"
#include "platform/runtime/PNGCodec.h"
#include "platform/scene/ImageCompare.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/Sprite.h"
#include "platform/scene/classic/Stage.h"
#include "platform/ui/StackScreenNavigator.h"
#include "tools/server/LoopbackServer.h"
#include "tools/server/TestPages.h"

namespace kestrova::app {

using namespace std::chrono_literals;
using native::UIWebViewController;
using platform::Value;
namespace pn = platform::native;

class StageWebFixture : public ::testing::Test {
 protected:
  // A fatal failure here, such as a missing display, makes gtest skip the test body but still run
  // TearDown, which must then cope with members that were never set.
  void SetUp() override {
    ASSERT_TRUE(pn::GtkSupport::available()) << "no display";
    platform::RunLoop::main().reset();
    platform::RunLoop::main().useRealClock();
    root = std::filesystem::path(ANIMORA_TEST_OUTPUT_DIR) /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(root);
    platform::AppDirs::setRoot(root);
    platform::AppDirs::createWritableFolders();
    platform::native::CookieStore::resetShared();
    SecurityManager::resetInstance();
    BackManager::resetInstance();
    tools::TestPages::install(server);
    server.start();

    native::declareExtension();
    ane::ApplicationBridge::install();
    host = std::make_shared<native::testing::FakeHost>();
    native::InteractiveContext::sharedManager().setHost(host);

    // 375 x 667 points at scale 2 are 750 x 1334 pixels, the size of the stage below, so one stage
    // pixel is half a point.
    pn::Screen::setMain({375, 667}, 2);
    window = pn::Window::make(pn::Screen::mainBounds());
    auto controller = std::make_shared<pn::ViewController>();
    window->setRootViewController(controller);
    stageView = std::make_shared<pn::StageView>(pn::Screen::mainBounds(), 750, 1334);
    controller->view()->addSubview(stageView);
    window->makeKeyAndVisible();
    presenter = pn::WindowPresenter::open(window, "animora");
    driver = std::make_unique<pn::UIDriver>(window);

    nativeStage = std::make_shared<platform::classic::Stage>(750, 1334, 0x484646);
    // The top 40 stage pixels stay free (40 + 1294 = 1334), so a control at the graph's origin
    // lies at y 20 in window points.
    graph = std::make_shared<platform::SceneGraph>(nativeStage, platform::Rectangle(0, 40, 750, 1294));
    graph->makeCurrent();
    stageRoot = std::make_shared<platform::Sprite>();
    graph->setRoot(stageRoot);
    graph->start();
  }

  // Screens are disposed first, while the scene graph and the shared web view still exist; the
  // window goes after the presenter that shows it.
  void TearDown() override {
    for (auto& s : screens) s->dispose();
    screens.clear();
    stageRoot.reset();
    graph.reset();
    nativeStage.reset();
    UIWebViewController::sharedManager().removeWebView();
    // The manager outlives the fixture, so its page is dropped by hand; otherwise page() could
    // hand the next test this test's view.
    UIWebViewController::sharedManager().myWebView.reset();
    presenter.reset();
    stageView.reset();
    window.reset();
    native::InteractiveContext::sharedManager().setHost(nullptr);
    native::testing::releaseScreens();
    server.stop();
    platform::native::CookieStore::resetShared();
    platform::RunLoop::main().reset();
  }

  // Updates the presenter before each check of done, and returns false if the deadline passes
  // first. Conditions may call script, which pumps again inside this wait.
  bool pump(const std::function<bool()>& done, std::chrono::milliseconds deadline = 60s) {
    return driver->waitUntil(
        [&] {
          if (presenter) presenter->update();
          return done();
        },
        deadline);
  }

  // Read from the manager on each call because a test may replace the view; it can be null, hence
  // the check in waitForTitle.
  std::shared_ptr<pn::WebView> page() { return UIWebViewController::sharedManager().myWebView; }

  // Script's result in the page as text.
  std::string script(const std::string& js) {
    bool done = false;
    std::string out;
    page()->evaluateScript(js, platform::callable_fn<void(const std::optional<std::string>&, const std::string&)>(
                                   owner.get(), [&](const std::optional<std::string>& r, const std::string& error) {
                                     // A script without a result returns its error text, so a
                                     // failed comparison shows the reason.
                                     out = r ? *r : "error: " + error;
                                     done = true;
                                   }));
    EXPECT_TRUE(pump([&] { return done; }, 10s)) << js;
    return out;
  }

  // A web screen on the stage, its page loaded from path.
  template <typename S>
  std::shared_ptr<S> showScreen(const std::shared_ptr<S>& screen, platform::DisplayObjectContainer& parent) {
    // Keeps the screen for TearDown to dispose. No page is loaded here: the wait ends once the
    // screen is initialized and has a web view, and a time-out fails the test but still returns
    // the screen.
    screens.push_back(screen);
    parent.addChild(screen);
    screen->setSize(750, 1294);
    platform::RunLoop::main().advance(0);
    EXPECT_TRUE(pump([&] { return screen->isInitialized() && screen->webView() != nullptr; }, 5s));
    return screen;
  }

  bool loadAndWait(const std::shared_ptr<WebViewBridge>& bridge, const std::string& url, const std::string& title) {
    bridge->loadURL(url);
    return waitForTitle(title);
  }
  bool waitForTitle(const std::string& title) {
    // The title can be set before the load ends, so both are checked. Pages are told apart by
    // title, not by address.
    return pump([&] { return page() && page()->title() == title && !page()->isLoading(); });
  }

  // Has the page send one message to the stage and waits until the stage
  // heard the address (handled or dropped in the same turn).
  void send(const std::shared_ptr<WebViewBridge>& bridge, const std::string& call) {
    int heard = 0;
    auto listener = platform::callable_fn<void(platform::Event&)>(owner.get(), [&](platform::Event& e) {
      if (static_cast<ane::LocationChangeEvent&>(e).location.find("[SWVData]") != std::string::npos) ++heard;
    });
    // Listening starts before the script runs so that the message cannot be missed. The listener
    // is removed at the end because it refers to the local counter.
    bridge->webView()->addEventListener(ane::LocationChangeEvent::LOCATION_CHANGING, listener);
    script(call + "; 'sent'");
    EXPECT_TRUE(pump([&] { return heard > 0; }, 10s)) << call;
    bridge->webView()->removeEventListener(ane::LocationChangeEvent::LOCATION_CHANGING, listener);
  }

  std::string url(const std::string& path) const { return server.baseUrl() + path; }

  std::shared_ptr<platform::Object> owner = std::make_shared<platform::Object>();
  std::filesystem::path root;
  tools::LoopbackServer server;
  std::shared_ptr<native::testing::FakeHost> host;
  std::shared_ptr<pn::Window> window;
  std::shared_ptr<pn::StageView> stageView;
  std::unique_ptr<pn::WindowPresenter> presenter;
  std::unique_ptr<pn::UIDriver> driver;
  std::shared_ptr<platform::classic::Stage> nativeStage;
  std::shared_ptr<platform::SceneGraph> graph;
  std::shared_ptr<platform::Sprite> stageRoot;
  std::vector<std::shared_ptr<BaseScreen>> screens;
};

}  // namespace kestrova::app
