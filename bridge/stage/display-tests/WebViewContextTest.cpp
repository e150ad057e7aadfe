/*
 * Tests the web view extension at two levels: by calling functions by name on raw extension
 * contexts, and through the wrapper objects with their pool. Calls take rectangles in stage
 * pixels, while the native frames they lead to are checked in points. Answers come back directly,
 * but status events arrive on a later turn of the run loop, so tests collect them in a StatusLog
 * as "code|level" and pump before checking. The contexts share one view controller manager, and
 * page() shows whichever view it holds at the time.
 */
#include "bridge/stage/display-tests/StageWebFixture.h"
#include "platform/extension/ExtensionError.h"
#include "platform/runtime/KeyboardEvent.h"
#include "platform/runtime/NativeApplication.h"

namespace kestrova::app {
namespace {

using native::testing::StatusLog;

class WebViewContextTest : public StageWebFixture {
 protected:
  // Opens a context without a web view; a test calls createWebView on it before it uses page().
  // The context is kept so that TearDown can dispose it.
  std::shared_ptr<platform::ExtensionContext> open() {
    auto c = platform::ExtensionContext::createExtensionContext(native::EXTENSION_ID, "webview");
    contexts.push_back(c);
    return c;
  }
  // Contexts go before the base class takes down the shared page and the window. Some tests have
  // already disposed theirs, so dispose() must bear a second call.
  void TearDown() override {
    for (auto& c : contexts) c->dispose();
    contexts.clear();
    StageWebFixture::TearDown();
  }
  std::vector<std::shared_ptr<platform::ExtensionContext>> contexts;
};

// An address on a loopback port nothing listens on any more.
std::string closedAddress() {
  tools::LoopbackServer gone;
  gone.start();
  // The address is read while the server runs and holds its port; after stop() a connection to it
  // fails, which gives a load error without leaving the machine.
  const std::string address = gone.baseUrl() + "/";
  gone.stop();
  return address;
}

TEST_F(WebViewContextTest, TheTableHasEveryFunctionTheStageCalls) {
  auto c = open();
  StatusLog log(c);
  // On a 375-point screen a stage pixel is half a point.
  EXPECT_TRUE(c->call("createWebView", {Value("QorMobile/1.1"), Value(0), Value(0), Value(480), Value(800)}).truthy());
  // 480 x 800 stage pixels become 240 x 400 points.
  EXPECT_EQ(page()->frame(), (pn::Rect{0, 0, 240, 400}));
  // Each name is called with an empty argument list, so this checks both that the table knows it
  // and that the function copes with missing arguments.
  for (const char* name : {"getLayerType", "getUserAgent", "setViewPort", "setUserAgentTag", "setLayerType",
                           "requestFocus", "loadUrl", "loadData", "reLoad", "stopLoading", "goBack", "goForward",
                           "hide", "show", "clearHistory", "canGoBack", "canGoForward", "onResume", "onPause",
                           "pauseTimers", "resumeTimers", "getX", "getY", "getWidth", "getHeight", "getTitle",
                           "getUrl", "getFrameOrigins", "capturePicture"}) {
    SCOPED_TRACE(name);
    EXPECT_NO_THROW(c->call(name, {}));
  }
  // Caught by hand rather than with EXPECT_THROW so that the error's number can be checked as
  // well.
  try {
    c->call("drawViewPortToBitmapData");
    ADD_FAILURE() << "an unknown name ran";
  } catch (const platform::ExtensionError& e) {
    EXPECT_EQ(e.errorID(), 3500);
  }
  // No page has been loaded, so these answer null or an empty string instead of failing.
  EXPECT_TRUE(c->call("capturePicture").isNull());
  EXPECT_EQ(c->call("getLayerType").toString(), "");
  EXPECT_EQ(c->call("getUrl").toString(), "");
  // The result is ignored because the assertion below decides. The log was opened before
  // createWebView, so the view's first event is caught.
  pump([&] { return !log.events.empty(); }, 5s);
  ASSERT_FALSE(log.events.empty());
  EXPECT_EQ(log.events.front(), "debug|test5");
}

TEST_F(WebViewContextTest, RectanglesTravelInStagePixelsAndTheAgentCarriesTheTag) {
  auto c = open();
  c->call("createWebView", {Value("QorMobile/1.1"), Value(11), Value(21), Value(301), Value(599)});
  EXPECT_EQ(page()->frame(), (pn::Rect{5, 10, 150, 299}));  // truncated toward zero
  // The answer is computed back from the truncated frame: 11 pixels became 5 points, which are 10
  // pixels, and a width of 301 became 150 points, or 300. Odd pixels are lost on the way.
  EXPECT_EQ(c->call("getX").toInt32(), 10);
  EXPECT_EQ(c->call("getWidth").toInt32(), 300);
  c->call("setViewPort", {Value(100.0), Value(80.0), Value(750.0), Value(1000.0)});
  EXPECT_EQ(page()->frame(), (pn::Rect{50, 40, 375, 500}));
  // The progress bar moves with the view: same left, top and width, 2 points high.
  EXPECT_EQ(UIWebViewController::sharedManager().progressView->frame(), (pn::Rect{0, 40, 375, 2}));
  EXPECT_EQ(c->call("getHeight").toInt32(), 1000);
  // On a wider screen a stage pixel is a third of a point.
  pn::Screen::setMain({414, 736}, 3);
  // 1242 / 3 = 414 and 300 / 3 = 100, so the scale must be taken from the current screen at each
  // call, not kept from creation.
  c->call("setViewPort", {Value(0), Value(0), Value(1242), Value(300)});
  EXPECT_EQ(page()->frame(), (pn::Rect{0, 0, 414, 100}));
  pn::Screen::setMain({375, 667}, 2);

  const std::string agent = c->call("getUserAgent").toString();
  EXPECT_NE(agent.find("Mozilla/"), std::string::npos) << agent;
  // 14 characters are the 13 of the tag and the space before it.
  EXPECT_EQ(agent.substr(agent.size() - 14), " QorMobile/1.1");
  c->call("setUserAgentTag", {Value("Tag/2")});
  // Cutting 13 characters leaves the space, so a new tag must replace the old one and not be added
  // after it.
  EXPECT_EQ(c->call("getUserAgent").toString(), agent.substr(0, agent.size() - 13) + "Tag/2");
  EXPECT_EQ(page()->userAgent(), c->call("getUserAgent").toString());
}

TEST_F(WebViewContextTest, NavigationsAreReportedAndOnlyWebPagesAndScriptsLoad) {
  auto c = open();
  StatusLog log(c);
  c->call("createWebView", {Value("QorMobile/1.1"), Value(0), Value(0), Value(750), Value(1334)});
  // Waits out the event sent on creation, so that it cannot turn up among the events of the cases
  // below.
  ASSERT_TRUE(pump([&] { return !log.events.empty(); }, 5s));  // "debug" / "test5"
  auto& controller = UIWebViewController::sharedManager();
  // An empty address and a script go ahead unreported. Other addresses are reported even when
  // refused, which is how messages to the stage are heard without a page load. The scheme is
  // matched by case, so "HTTP:" is refused.
  struct Case {
    std::string address;
    bool loads;
    const char* reported;  // null: nothing sent
  } cases[] = {
      {"", true, nullptr},
      {"http://example.test/a", true, "locationChanging|http://example.test/a"},
      {"https://example.test/b", true, "locationChanging|https://example.test/b"},
      {"javascript:void 0", true, nullptr},
      {"about:[SWVData]eyJ9", false, "locationChanging|about:[SWVData]eyJ9"},
      {"tuoba:[SWVData]eyJ9", false, "locationChanging|tuoba:[SWVData]eyJ9"},
      {"file:///etc/passwd", false, "locationChanging|file:///etc/passwd"},
      {"data:text/html,x", false, "locationChanging|data:text/html,x"},
      {"qor://login/x/y", false, "locationChanging|qor://login/x/y"},
      {"HTTP://example.test/", false, "locationChanging|HTTP://example.test/"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.address);
    log.events.clear();
    EXPECT_EQ(controller.shouldStartLoad(k.address), k.loads);
    // Status events are queued, so the run loop needs a turn before the log is compared.
    platform::RunLoop::main().advance(0);
    if (k.reported)
      EXPECT_EQ(log.events, (std::vector<std::string>{k.reported}));
    else
      EXPECT_TRUE(log.events.empty()) << log.events.front();
  }

  // A real page: loads, reports its address and finishes; a script address
  // runs in it and leaves it where it is.
  log.events.clear();
  c->call("show");
  c->call("loadUrl", {Value(url("/pages/bridge.html"))});
  ASSERT_TRUE(waitForTitle("桥页"));
  // Waited for separately, since the finish event may come after the title is set.
  ASSERT_TRUE(pump([&] { return std::count(log.events.begin(), log.events.end(), "complete|finished") > 0; }));
  EXPECT_EQ(log.events.front(), "locationChanging|" + url("/pages/bridge.html"));
  EXPECT_EQ(c->call("getUrl").toString(), url("/pages/bridge.html"));
  EXPECT_EQ(c->call("getTitle").toString(), "桥页");
  c->call("loadUrl", {Value("javascript:document.title = 'changed'")});
  ASSERT_TRUE(pump([&] { return page()->title() == "changed"; }, 10s));
  EXPECT_EQ(c->call("getUrl").toString(), url("/pages/bridge.html"));
  // Neither the script address nor the first page has left anything to go back to; the next load
  // does.
  EXPECT_FALSE(c->call("canGoBack").truthy());
  c->call("loadUrl", {Value(url("/pages/first.html"))});
  ASSERT_TRUE(waitForTitle("页面一"));
  EXPECT_TRUE(c->call("canGoBack").truthy());
  c->call("goBack");
  // The return is recognized by address, because the script above changed this page's title.
  ASSERT_TRUE(pump([&] { return page()->url() == url("/pages/bridge.html") && !page()->isLoading(); }));
  EXPECT_TRUE(c->call("canGoForward").truthy());

  // A failed load reports the error and takes the bar away.
  const auto& bar = controller.progressView;
  EXPECT_EQ(bar->superview(), window->rootViewController()->view());
  log.events.clear();
  c->call("loadUrl", {Value(closedAddress())});
  ASSERT_TRUE(pump([&] { return std::count(log.events.begin(), log.events.end(), "error|ReceivedHttpError") > 0; }));
  EXPECT_EQ(bar->superview(), nullptr);
  c->call("show");
  EXPECT_EQ(bar->superview(), window->rootViewController()->view());
  // The failed load ends without a finished page; the next load finishes.
  ASSERT_TRUE(pump([&] { return !page()->isLoading(); }));
  c->call("loadUrl", {Value(url("/pages/first.html"))});
  ASSERT_TRUE(pump([&] { return std::count(log.events.begin(), log.events.end(), "complete|finished") > 0; }));
  // The log has not been cleared since before the failed load, so the counts cover both loads: one
  // error from the first, one finish from the second.
  EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "complete|finished"), 1) << "the failed load finished";
  EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "error|ReceivedHttpError"), 1);
}

TEST_F(WebViewContextTest, ClearingHistoryDeletesEveryCookieAndDisposingRemovesTheView) {
  auto c = open();
  c->call("createWebView", {Value("QorMobile/1.1"), Value(0), Value(0), Value(750), Value(1334)});
  ASSERT_TRUE(pump([&] { return page()->superview() != nullptr; }, 5s));  // added on a later turn
  platform::native::CookieStore::shared().setCookie({"qor_sso_d", "d", "example.test", "/", false, false, std::nullopt});
  platform::native::CookieStore::shared().setCookie({"qor_sso_t", "t", "example.test", "/", false, false, std::nullopt});
  // Both cookies belong to a host this test never visits, so the whole store is emptied, not just
  // the current page's part.
  c->call("clearHistory");
  EXPECT_TRUE(platform::native::CookieStore::shared().cookies().empty());
  c->call("hide");
  EXPECT_TRUE(page()->isHidden());
  c->call("show");
  EXPECT_FALSE(page()->isHidden());

  // An older context going leaves the newer one's view; the newest going removes it.
  auto older = c;
  auto newer = open();
  newer->call("createWebView", {Value("QorMobile/1.1"), Value(0), Value(0), Value(750), Value(1334)});
  // A pointer of its own keeps this view readable after the contexts are disposed, whatever the
  // manager then holds.
  auto view = page();
  ASSERT_TRUE(pump([&] { return view->superview() != nullptr; }, 5s));
  older->dispose();
  EXPECT_NE(view->superview(), nullptr);
  newer->dispose();
  EXPECT_EQ(view->superview(), nullptr);
}

TEST_F(WebViewContextTest, TheWrapperAnswersItsDisposedValuesAndKeepsItsPool) {
  auto a = ane::WebViewExtension::makeWebView("QorMobile/1.1", 0, 0, 480, 800);
  auto b = ane::WebViewExtension::makeWebView("QorMobile/1.1", 0, 0, 480, 800);
  // Equal arguments still give two separate wrappers; nothing is reused from the pool.
  EXPECT_EQ(ane::WebViewExtension::pools().size(), 2u);
  EXPECT_EQ(b->viewPort().width, 480);
  EXPECT_EQ(b->getLayerType(), 0);
  EXPECT_TRUE(b->getUserAgent().isString());

  // A back key the native side reports reaches the application; other codes do not.
  int backKeys = 0;
  platform::NativeApplication::nativeApplication()->addEventListener(
      platform::KeyboardEvent::KEY_UP, platform::callable_fn<void(platform::Event&)>(owner.get(), [&](platform::Event& e) {
        if (static_cast<platform::KeyboardEvent&>(e).keyCode() == 16777238u) ++backKeys;
      }));
  // The manager holds the context of the view made last, so the events below are sent to b as the
  // native side would send them.
  FREContext newest = UIWebViewController::sharedManager().freContext;  // b's context
  for (const char* code : {"5", "4"})
    FREDispatchStatusEventAsync(newest, reinterpret_cast<const uint8_t*>(code),
                                reinterpret_cast<const uint8_t*>("keyUp"));
  ASSERT_TRUE(pump([&] { return backKeys > 0; }, 5s));
  // Two codes were sent and just one may count as the back key.
  EXPECT_EQ(backKeys, 1);

  ane::WebViewExtension::destroyWebView(b);
  EXPECT_EQ(ane::WebViewExtension::pools().size(), 1u);
  EXPECT_TRUE(b->isDisposed());
  // The local pointer keeps b alive after it left the pool. From here it answers with fixed values
  // and does not throw; the layer type, for one, turns from 0 to -1.
  EXPECT_EQ(b->viewPort().width, 0);
  EXPECT_EQ(b->title(), "");
  EXPECT_EQ(b->location(), "");
  EXPECT_EQ(b->getLayerType(), -1);
  EXPECT_TRUE(b->getUserAgent().isNull());
  EXPECT_FALSE(b->isHistoryBackEnabled());
  EXPECT_NO_THROW(b->dispose());
  ane::WebViewExtension::destroyWebView(b);  // no longer in the pool: nothing
  EXPECT_EQ(ane::WebViewExtension::pools().size(), 1u);
  // The pool is shared by the process, so a is taken out too and later tests start with an empty
  // one.
  ane::WebViewExtension::destroyWebView(a);
  EXPECT_TRUE(ane::WebViewExtension::pools().empty());
}

}  // namespace
}  // namespace kestrova::app
