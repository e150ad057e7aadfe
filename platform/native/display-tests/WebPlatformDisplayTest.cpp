/*
 * Runs web views in a real GTK window against a loopback HTTP server, and checks which user agent
 * requests carry, that replies reach the disk cache and that cookies pass between page and store.
 * The fixture gives each test an output folder of its own and fresh shared stores, then starts the
 * server and opens the window. The page engine answers in its own time, so the tests poll
 * conditions through the driver with a time limit. Results are read from the server's list of
 * requests, from scripts run in the page and from the shared stores.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/RunLoop.h"
#include "platform/native/CookieStore.h"
#include "platform/native/GtkSupport.h"
#include "platform/native/Screen.h"
#include "platform/native/UIDriver.h"
#include "platform/native/URLCache.h"
#include "platform/native/UserAgent.h"
#include "platform/native/UserDefaults.h"
#include "platform/native/WebView.h"
#include "platform/native/WindowPresenter.h"
#include "platform/runtime/AppDirs.h"
#include "tools/server/LoopbackServer.h"

namespace platform::native {
namespace {

using namespace std::chrono_literals;

// The title must not be empty for pages loaded through load(), as waitForLoad() takes an empty
// title for a page that is not ready. The headers are a list of pairs, so one name can come twice,
// as Set-Cookie does.
tools::LoopbackServer::Reply page(const std::string& title, const std::string& body = "",
                                  std::vector<std::pair<std::string, std::string>> headers = {}) {
  return {200, "text/html; charset=utf-8",
          "<!doctype html><html><head><meta charset=utf-8><title>" + title + "</title></head><body>" + body +
              "</body></html>",
          std::move(headers)};
}

// Page views in the window with the real page engine: the process-wide
// agent, the shared URL cache and the one cookie store.
class WebPlatformDisplayTest : public ::testing::Test {
 protected:
  // A failed display check ends SetUp() early and the test body is not run, but TearDown() still
  // is, so it has to cope with members that were never made.
  void SetUp() override {
    ASSERT_TRUE(GtkSupport::available()) << "no display";
    platform::RunLoop::main().reset();
    // Loads go over real sockets and take real time, so the run loop has to follow the real clock.
    platform::RunLoop::main().useRealClock();
    root = std::filesystem::path(ANIMORA_TEST_OUTPUT_DIR) /
           ("platform-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an earlier run of the same test left behind; a cache or cookie kept from then
    // could make a test pass by itself.
    std::filesystem::remove_all(root);
    platform::AppDirs::setRoot(root);
    platform::AppDirs::createWritableFolders();
    CookieStore::resetShared();
    UserDefaults::resetStandard();
    URLCache::resetShared();
    server.route("GET", "/plain", [](const tools::LoopbackServer::Request&) { return page("plain"); });
    // The body is 65536 bytes, so a disk usage above 64 KiB shows that it was stored; max-age lets
    // it be kept for an hour.
    server.route("GET", "/cached", [](const tools::LoopbackServer::Request&) {
      return page("cached", std::string(64 * 1024, 'c'), {{"Cache-Control", "public, max-age=3600"}});
    });
    // One cookie with an age and one without: the second lasts for the session and is expected to
    // be gone when the store is opened anew.
    server.route("GET", "/cookies", [](const tools::LoopbackServer::Request&) {
      return page("cookies", "", {{"Set-Cookie", "kept=1; Path=/; Max-Age=3600"}, {"Set-Cookie", "session=2; Path=/"}});
    });
    server.start();
    Screen::setMain({375, 667}, 2);
    window = Window::make(Screen::mainBounds());
    window->makeKeyAndVisible();
    driver = std::make_unique<UIDriver>(window);
    presenter = WindowPresenter::open(window, "animora");
  }
  void TearDown() override {
    // The presenter goes first, as its destructor takes the web widgets out of the GTK window. The
    // server stops after that, and the run loop is reset last.
    presenter.reset();
    window.reset();
    server.stop();
    CookieStore::resetShared();
    UserDefaults::resetStandard();
    URLCache::resetShared();
    platform::RunLoop::main().reset();
  }

  // The view starts 64 points down and fills the rest of the screen: 64 + 603 = 667.
  std::shared_ptr<WebView> makeView() {
    auto web = std::make_shared<WebView>(Rect{0, 64, 375, 603});
    window->addSubview(web);
    return web;
  }
  bool load(const std::shared_ptr<WebView>& web, const std::string& path) {
    // The count is read before the load is asked for; read afterwards, it could already include
    // this load and the wait would run out.
    const int before = web->loadsFinished();
    web->loadURL(server.baseUrl() + path);
    return waitForLoad(web, before);
  }
  // Waits for a finished load beyond the given count and for a title, since the two need not
  // arrive together. Answers false after 20 seconds.
  bool waitForLoad(const std::shared_ptr<WebView>& web, int before) {
    return driver->waitUntil(
        [&] {
          // Puts the widget of a view made since the last pass into the window, and keeps it
          // placed while the page loads.
          if (presenter) presenter->update();
          return web->loadsFinished() > before && !web->title().empty();
        },
        20s);
  }
  // Makes an asynchronous call look synchronous: the callback stores the answer and sets done, and
  // the driver runs the loop until then. A failed script comes back as text that starts with
  // "error: ", so a comparison with the expected value shows the reason.
  std::string script(const std::shared_ptr<WebView>& web, const std::string& js) {
    bool done = false;
    std::string out;
    web->evaluateScript(js, platform::callable_fn<void(const std::optional<std::string>&, const std::string&)>(
                                owner.get(), [&](const std::optional<std::string>& r, const std::string& error) {
                                  out = r ? *r : "error: " + error;
                                  done = true;
                                }));
    // EXPECT and not ASSERT, which would need a function that returns void.
    EXPECT_TRUE(driver->waitUntil([&] { return done; }, 10s)) << js;
    return out;
  }
  // The last request for the path wins; an empty answer means none was seen.
  std::string agentOf(const std::string& path) const {
    std::string agent;
    for (const auto& r : server.requests())
      if (r.path == path) agent = r.header("User-Agent");
    return agent;
  }
  // Looks at the name alone, not the value or path. Being static, it can be called from lambdas
  // that capture nothing.
  static bool storeHas(const std::string& name) {
    for (const auto& c : CookieStore::shared().cookies())
      if (c.name == name) return true;
    return false;
  }

  std::shared_ptr<platform::Object> owner = std::make_shared<platform::Object>();
  std::filesystem::path root;
  tools::LoopbackServer server;
  std::shared_ptr<Window> window;
  std::unique_ptr<UIDriver> driver;
  // Declared after the window and the driver, so it is destroyed before them even if TearDown()
  // did not reset it.
  std::unique_ptr<WindowPresenter> presenter;
};

TEST_F(WebPlatformDisplayTest, TheRegisteredAgentGoesWithLoadsAskedForInTheSameTurn) {
  const std::string base = UserAgent::engineDefault();
  ASSERT_FALSE(base.empty());
  auto web = makeView();
  // A load asked for first, the tag registered after it in the same turn.
  const int before = web->loadsFinished();
  // The load is asked for before the agent is registered, and the loop does not run in between.
  // The request must still carry the new agent, which the server's record shows.
  web->loadURL(server.baseUrl() + "/plain");
  UserAgent::registerAgent(base + " QorMobileAddr/1.0");
  ASSERT_TRUE(waitForLoad(web, before));
  EXPECT_EQ(agentOf("/plain"), base + " QorMobileAddr/1.0");

  // A removed tag leaves its blank at the end, which the engine takes without it;
  // a product with two "/" goes inside a comment.
  UserAgent::registerAgent(base + " QorMobileAddr/subweb/1.0 ");
  auto second = makeView();
  ASSERT_TRUE(load(second, "/plain?second"));
  // The script reads what the page itself sees, where the first check read what went over the
  // wire.
  EXPECT_EQ(script(second, "navigator.userAgent"), base + " (QorMobileAddr/subweb/1.0)");
  // A view with an agent of its own keeps it.
  second->setCustomUserAgent("Own/1.0");
  ASSERT_TRUE(load(second, "/plain?own"));
  EXPECT_EQ(script(second, "navigator.userAgent"), "Own/1.0");
}

TEST_F(WebPlatformDisplayTest, RepliesAreCachedInTheCachesFolderUntilTheCacheIsEmptied) {
  URLCache::setSharedURLCache(std::make_shared<URLCache>(1048576, 5242880, "nsurlcache"));
  auto& cache = URLCache::sharedURLCache();
  auto web = makeView();
  ASSERT_TRUE(load(web, "/cached"));
  // The reply may be written to disk after the load has finished, so the usage is polled. It has
  // to exceed the body's 65536 bytes, which takes the body and something stored with it.
  EXPECT_TRUE(driver->waitUntil([&] { return cache.currentDiskUsage() > 64u * 1024; }, 20s))
      << "the reply is kept in " << cache.directory();
  cache.removeAllCachedResponses();
  // Emptying may take a while too; the usage has to fall below the size of that one body.
  EXPECT_TRUE(driver->waitUntil([&] { return cache.currentDiskUsage() < 64u * 1024; }, 20s));
}

TEST_F(WebPlatformDisplayTest, CookiesAreKeptAsTheWebKeepsThem) {
  auto web = makeView();
  ASSERT_TRUE(load(web, "/cookies"));
  // The reply's Set-Cookie headers reach the store.
  ASSERT_TRUE(driver->waitUntil([] { return storeHas("kept") && storeHas("session"); }, 10s));
  // A cookie the page deletes by script leaves the store.
  script(web, "document.cookie = 'kept=; Path=/; Max-Age=0'; document.cookie");
  // Max-Age=0 tells the engine to drop the cookie at once. The change reaches the store some time
  // after the script returns, hence the wait.
  EXPECT_TRUE(driver->waitUntil([] { return !storeHas("kept"); }, 10s));
  // Shows that deleting one cookie left the other of the same reply in place.
  EXPECT_TRUE(storeHas("session"));
  // A cookie the page sets by script joins it.
  script(web, "document.cookie = 'scripted=3; Path=/; Max-Age=600'; document.cookie");
  EXPECT_TRUE(driver->waitUntil([] { return storeHas("scripted"); }, 10s));
  // The session ends with the process: the store opened anew keeps the rest.
  CookieStore::resetShared();
  // "session" came without an age and is gone, while "scripted", set with 600 seconds, is read
  // back.
  EXPECT_FALSE(storeHas("session"));
  EXPECT_TRUE(storeHas("scripted"));
}

}  // namespace
}  // namespace platform::native
