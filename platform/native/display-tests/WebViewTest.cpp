/*
 * Drives a real WebKit page view inside a GTK window against a loopback HTTP server and checks
 * loading, cookies, scripts, frame origins, history, load errors and process sharing. The fixture
 * builds a fresh window, view, presenter and server for each test, and its decision handler
 * records the navigations it is asked about, refusing those that start with "qor:". Page results
 * arrive through callbacks, so tests start an action and then let the driver wait until a
 * condition holds or a time limit passes. The cookie store and the main run loop are shared by the
 * process, so they are reset before and after each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include <webkit/webkit.h>

#include "platform/core/RunLoop.h"
#include "platform/native/CookieStore.h"
#include "platform/native/GtkSupport.h"
#include "platform/native/Screen.h"
#include "platform/native/UIDriver.h"
#include "platform/native/WebView.h"
#include "platform/native/WindowPresenter.h"
#include "platform/runtime/AppDirs.h"
#include "tools/server/LoopbackServer.h"
#include "tools/server/TestPages.h"

namespace platform::native {
namespace {

using namespace std::chrono_literals;

class WebViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(GtkSupport::available()) << "no display";
    // The engine and the server work in real time, so the loop is reset first and then put on the
    // real clock.
    platform::RunLoop::main().reset();
    platform::RunLoop::main().useRealClock();
    // Each test gets a folder named after itself. It is emptied before it becomes the root, so
    // files left by an earlier run of the same test cannot affect this one.
    root = std::filesystem::path(ANIMORA_TEST_OUTPUT_DIR) /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(root);
    platform::AppDirs::setRoot(root);
    platform::AppDirs::createWritableFolders();
    platform::native::CookieStore::resetShared();
    tools::TestPages::install(server);
    server.start();
    Screen::setMain({375, 667}, 2);
    window = Window::make(Screen::mainBounds());
    window->makeKeyAndVisible();
    driver = std::make_unique<UIDriver>(window);
    // The page starts 64 points down and is 603 high, which ends exactly at the screen's bottom:
    // 64 + 603 = 667.
    web = std::make_shared<WebView>(Rect{0, 64, 375, 603});
    window->addSubview(web);
    presenter = WindowPresenter::open(window, "animora");
    // The handler writes to the fixture's lists through this, so those lists must exist for as
    // long as the view can ask about navigations.
    web->setDecisionHandler(platform::callable_fn<NavigationPolicy(WebView&, const NavigationRequest&)>(
        owner.get(), [this](WebView&, const NavigationRequest& r) {
          asked.push_back(r.url);
          if (r.url.rfind("qor:", 0) == 0) {
            refused.push_back(r.url);
            return NavigationPolicy::Refuse;
          }
          return NavigationPolicy::Allow;
        }));
  }
  // The presenter goes before the view and window it shows, and the server stops only after the
  // fixture has let go of them.
  void TearDown() override {
    presenter.reset();
    web.reset();
    window.reset();
    server.stop();
    platform::native::CookieStore::resetShared();
    platform::RunLoop::main().reset();
  }

  // Loads a test page and waits until it finished and its title (which
  // the engine reports on its own schedule) arrived.
  bool load(const std::string& path) {
    // The count is taken before the load starts, so an earlier finished load cannot satisfy the
    // wait below.
    const int before = web->loadsFinished();
    web->loadURL(server.baseUrl() + path);
    return driver->waitUntil(
        [&] {
          // The presenter is updated on each check so that the window keeps up with the page. The
          // null check matters because one test drops the presenter and then loads again.
          if (presenter) presenter->update();
          return web->loadsFinished() > before && !web->title().empty();
        },
        20s);
  }

  // Script's result as text, waiting for it.
  std::string script(const std::string& js) {
    bool done = false;
    std::string out;
    // An empty optional means the script failed; the text then begins with "error: ", so callers
    // can check success and failure on the same string.
    web->evaluateScript(js, platform::callable_fn<void(const std::optional<std::string>&, const std::string&)>(
                                owner.get(), [&](const std::optional<std::string>& r, const std::string& error) {
                                  out = r ? *r : "error: " + error;
                                  done = true;
                                }));
    // A fatal ASSERT cannot be used in a function that returns a value. On a timeout the test is
    // marked failed and goes on with an empty string.
    EXPECT_TRUE(driver->waitUntil([&] { return done; }, 10s)) << js;
    return out;
  }

  static bool storeHas(const std::string& name, const std::string& value) {
    // Reads the shared store afresh on each call, so it can serve as a wait condition. Only name
    // and value are compared, not domain or path.
    for (const auto& c : platform::native::CookieStore::shared().cookies())
      if (c.name == name && c.value == value) return true;
    return false;
  }

  // Passed to callable_fn as the object for the callbacks made here. Being declared first, it is
  // the last of these members to be destroyed.
  std::shared_ptr<platform::Object> owner = std::make_shared<platform::Object>();
  std::filesystem::path root;
  tools::LoopbackServer server;
  std::shared_ptr<Window> window;
  std::unique_ptr<UIDriver> driver;
  std::shared_ptr<WebView> web;
  std::unique_ptr<WindowPresenter> presenter;
  // A refused address is in both lists, since asked is filled before the decision is made.
  std::vector<std::string> asked, refused;
};

TEST_F(WebViewTest, APageLoadsWithTheStoresCookiesAndItsOwnComeBack) {
  // The cookie is set before the load so that the very first request can carry it. Its domain must
  // match the server's host, and deleteCookie below names the same domain and path.
  platform::native::CookieStore::shared().setCookie({"qor_sso_t", "t-42", "127.0.0.1", "/", false, false, std::nullopt});
  web->setCustomUserAgent("Mozilla/5.0 QorMobileAddr/1.0");
  std::vector<double> progress;
  web->setDidChangeProgress(platform::callable_fn<void(WebView&, double)>(
      owner.get(), [&](WebView&, double p) { progress.push_back(p); }));
  ASSERT_TRUE(load("/pages/first.html"));
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 1.0);
  // Sorted means never falling, so repeated values pass. This is checked before the second load,
  // which reports into the same list.
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(web->title(), "页面一");
  EXPECT_EQ(web->url(), server.baseUrl() + "/pages/first.html");
  EXPECT_EQ(web->estimatedProgress(), 1.0);
  EXPECT_EQ(web->userAgent(), "Mozilla/5.0 QorMobileAddr/1.0");

  // Without this flag the loop would pass even if the server had never been asked for the page.
  bool sawRequest = false;
  for (const auto& r : server.requests()) {
    if (r.path != "/pages/first.html") continue;
    sawRequest = true;
    EXPECT_NE(r.header("Cookie").find("qor_sso_t=t-42"), std::string::npos) << r.header("Cookie");
    EXPECT_NE(r.header("User-Agent").find("QorMobileAddr/1.0"), std::string::npos);
  }
  EXPECT_TRUE(sawRequest);
  const std::string shown = script("document.getElementById('cookie').textContent");
  EXPECT_NE(shown.find("qor_sso_t=t-42"), std::string::npos) << shown;
  EXPECT_NE(shown.find("page_seen=yes"), std::string::npos) << shown;
  // The page's own cookie is written back into the store.
  EXPECT_TRUE(driver->waitUntil([] { return storeHas("page_seen", "yes"); }, 10s));

  // A cookie the store dropped is gone from the next load.
  platform::native::CookieStore::shared().deleteCookie("qor_sso_t", "127.0.0.1", "/");
  ASSERT_TRUE(load("/pages/first.html"));
  EXPECT_EQ(script("document.cookie.indexOf('qor_sso_t')"), "-1");
}

TEST_F(WebViewTest, ScriptRunsAndACustomSchemeNavigationIsRefusedAndReported) {
  ASSERT_TRUE(load("/pages/first.html"));
  EXPECT_EQ(script("1 + 2"), "3");
  EXPECT_EQ(script("document.title"), "页面一");
  // An object comes back as JSON text, while a plain string such as the title above comes back
  // without quotes.
  EXPECT_EQ(script("({a: [1, 'x']})"), "{\"a\":[1,\"x\"]}");
  // Only the prefix is compared, because the rest is the engine's own wording.
  EXPECT_EQ(script("no_such_function()").rfind("error: ", 0), 0u);

  // The trailing 'sent' gives the script a plain string as its result. The navigation it causes is
  // reported separately, hence the wait on the refused list.
  script("callShell('login', {fun: 'openLogin'}, 'cb1'); 'sent'");
  ASSERT_TRUE(driver->waitUntil([&] { return !refused.empty(); }, 10s));
  // The argument object travels as percent-encoded JSON between the name and the callback id: %7B
  // is {, %22 is a quote, %3A is a colon and %7D is }.
  EXPECT_EQ(refused.front(), "qor://login/%7B%22fun%22%3A%22openLogin%22%7D/cb1");
  // The page stays where it was.
  EXPECT_EQ(web->url(), server.baseUrl() + "/pages/first.html");
  EXPECT_EQ(script("document.title"), "页面一");
}

TEST_F(WebViewTest, TheOriginsOfThePagesFramesAreKnownUntilTheNextPage) {
  // A page holding a frame of its own origin, an opaque one and another host's.
  const std::string self = server.baseUrl();
  // The same server under another host name. Origins compare the host as written, so this one
  // differs from the server's base address.
  const std::string other = "http://localhost:" + std::to_string(server.port());
  server.route("GET", "/framed.html", [&](const tools::LoopbackServer::Request&) {
    tools::LoopbackServer::Reply reply;
    reply.contentType = "text/html; charset=utf-8";
    reply.body = "<!DOCTYPE html><html><head><title>framed</title></head><body>"
                 "<iframe src='" + self + "/pages/second.html'></iframe>"
                 "<iframe sandbox='allow-scripts' src='" + self + "/pages/second.html'></iframe>"
                 "<iframe src='" + other + "/pages/second.html'></iframe></body></html>";
    return reply;
  });
  ASSERT_TRUE(load("/framed.html"));
  // The page and its first frame share one origin, listed once. The sandboxed frame lacks
  // allow-same-origin, so its origin is opaque and reads "null"; the localhost frame makes the
  // third.
  ASSERT_TRUE(driver->waitUntil([&] { return web->frameOrigins().size() == 3; }, 10s))
      << ::testing::PrintToString(web->frameOrigins());
  auto origins = web->frameOrigins();
  std::sort(origins.begin(), origins.end());
  EXPECT_EQ(origins, (std::vector<std::string>{self, other, "null"}));

  // The next page starts a new list.
  ASSERT_TRUE(load("/pages/first.html"));
  ASSERT_TRUE(driver->waitUntil([&] { return !web->frameOrigins().empty(); }, 10s));
  EXPECT_EQ(web->frameOrigins(), (std::vector<std::string>{self}));
}

TEST_F(WebViewTest, BackAndForwardAndLoadErrors) {
  ASSERT_TRUE(load("/pages/first.html"));
  ASSERT_TRUE(load("/pages/second.html"));
  // load() accepts any title that is not empty, so the second page's own title is awaited before
  // the history is checked.
  ASSERT_TRUE(driver->waitUntil([&] { return web->title() == "页面二"; }, 10s)) << web->title();
  ASSERT_TRUE(web->canGoBack());
  EXPECT_FALSE(web->canGoForward());
  web->goBack();
  // History moves do not go through load(). The title still names the page being left at first, so
  // waiting for the other title shows that the move happened.
  ASSERT_TRUE(driver->waitUntil([&] { return web->title() == "页面一" && !web->isLoading(); }, 20s));
  EXPECT_TRUE(web->canGoForward());
  web->goForward();
  ASSERT_TRUE(driver->waitUntil([&] { return web->title() == "页面二" && !web->isLoading(); }, 20s));

  std::vector<LoadError> errors;
  web->setDidFailLoad(platform::callable_fn<void(WebView&, const LoadError&)>(
      owner.get(), [&](WebView&, const LoadError& e) { errors.push_back(e); }));
  // Starting and stopping a second server yields a port number that was just in use and now
  // refuses connections.
  tools::LoopbackServer closed;
  const int port = closed.start();
  closed.stop();  // nothing listens there any more
  web->loadURL("http://127.0.0.1:" + std::to_string(port) + "/gone.html");
  ASSERT_TRUE(driver->waitUntil([&] { return !errors.empty(); }, 20s));
  EXPECT_EQ(errors.front().url, "http://127.0.0.1:" + std::to_string(port) + "/gone.html");
  EXPECT_FALSE(errors.front().message.empty());
}

TEST_F(WebViewTest, APageOutlivesItsWindowBeingClosed) {
  ASSERT_TRUE(load("/pages/first.html"));
  presenter->requestClose();
  EXPECT_FALSE(presenter->isOpen());
  EXPECT_FALSE(presenter->isMapped());
  // Updating after the close must be harmless, and the captured picture is then black.
  presenter->update();
  EXPECT_EQ(presenter->capture()->getPixel(10, 10), 0x000000u);
  presenter.reset();
  // The page view still works on its own.
  EXPECT_EQ(script("document.title"), "页面一");
  ASSERT_TRUE(load("/pages/second.html"));
}

TEST_F(WebViewTest, AViewMadeWithAnotherSharesItsPageProcessAndKeepsItsOwnAgentAndScripts) {
  // Passing the first view makes this one share its web process; the view below is made without
  // one and gets its own.
  auto second = std::make_shared<WebView>(Rect{0, 64, 375, 603}, web.get());
  auto alone = std::make_shared<WebView>(Rect{0, 64, 375, 603});
  window->addSubview(second);
  window->addSubview(alone);
  web->setCustomUserAgent("Mozilla/5.0 FirstPage/1.0");
  second->setCustomUserAgent("Mozilla/5.0 SecondPage/2.0");
  // Does what load() does, but for a given view. The presenter stays open throughout this test, so
  // it is not checked for null.
  auto loadIn = [&](WebView& view, const std::string& path) {
    const int before = view.loadsFinished();
    view.loadURL(server.baseUrl() + path);
    return driver->waitUntil(
        [&] {
          presenter->update();
          return view.loadsFinished() > before && !view.title().empty();
        },
        20s);
  };
  auto scriptIn = [&](WebView& view, const std::string& js) {
    bool done = false;
    std::string out;
    view.evaluateScript(js, platform::callable_fn<void(const std::optional<std::string>&, const std::string&)>(
                                owner.get(), [&](const std::optional<std::string>& r, const std::string& error) {
                                  out = r ? *r : "error: " + error;
                                  done = true;
                                }));
    EXPECT_TRUE(driver->waitUntil([&] { return done; }, 10s)) << js;
    return out;
  };
  ASSERT_TRUE(loadIn(*web, "/pages/first.html"));
  ASSERT_TRUE(loadIn(*second, "/pages/second.html"));
  ASSERT_TRUE(loadIn(*alone, "/pages/first.html"));
  EXPECT_EQ(scriptIn(*web, "navigator.userAgent"), "Mozilla/5.0 FirstPage/1.0");
  EXPECT_EQ(scriptIn(*second, "navigator.userAgent"), "Mozilla/5.0 SecondPage/2.0");
  EXPECT_EQ(second->frameOrigins(), std::vector<std::string>{server.baseUrl()});  // its own script world answers
  EXPECT_EQ(web->frameOrigins(), std::vector<std::string>{server.baseUrl()});

  // Ending the second view's page process ends the first one's page with it,
  // not the one made alone.
  int webEnded = 0, aloneEnded = 0;
  // GTK takes a plain C function, so the lambda captures nothing and reaches its counter through
  // the data pointer.
  g_signal_connect(web->widget(), "web-process-terminated",
                   G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
                     ++*static_cast<int*>(data);
                   }),
                   &webEnded);
  g_signal_connect(alone->widget(), "web-process-terminated",
                   G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
                     ++*static_cast<int*>(data);
                   }),
                   &aloneEnded);
  // Ended through the second view but awaited on the first, which proves that both pages lived in
  // one process.
  webkit_web_view_terminate_web_process(WEBKIT_WEB_VIEW(second->widget()));
  EXPECT_TRUE(driver->waitUntil([&] { return webEnded > 0; }, 10s)) << "the first view's page lives on";
  EXPECT_EQ(aloneEnded, 0);
  // A working script shows that the separate process is still running, beyond its counter staying
  // at zero.
  EXPECT_EQ(scriptIn(*alone, "document.title"), "页面一");
  // The first view outlives these local counters, so the handlers must go before the counters do.
  // The counter's address identifies which handler to remove.
  g_signal_handlers_disconnect_by_data(web->widget(), &webEnded);
  g_signal_handlers_disconnect_by_data(alone->widget(), &aloneEnded);
}

}  // namespace
}  // namespace platform::native
