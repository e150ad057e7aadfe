/*
 * Drives the home screen in a real GTK window against a loopback server and judges it by page
 * views, request counts and captured pixels. The fixture resets the process-wide state, fills a
 * folder of its own, starts the server and opens the window; the tests then enter through the root
 * choice and wait with waitUntil, which updates the window between checks. One test walks from the
 * new-feature pages through the tabs, a reload and a logout, one reads the user agent of the first
 * load, and one ends a web process that the four pages share.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/ProcessWide.h"
#include "platform/core/RunLoop.h"
#include "platform/native/CookieStore.h"
#include "platform/native/GtkSupport.h"
#include "platform/native/NavigationController.h"
#include "platform/native/NetworkStatus.h"
#include "platform/native/Screen.h"
#include "platform/native/UIDriver.h"
#include "platform/native/UserDefaults.h"
#include "platform/native/WindowPresenter.h"
#include "platform/runtime/AppDirs.h"
#include "platform/runtime/PNGCodec.h"
#include "shell/account/KSVArchiverTool.h"
#include "shell/home/HomeSettings.h"
#include "shell/home/KSVChooseRoot.h"
#include "shell/home/KSVHomeViewController.h"
#include "shell/home/KSVNewFeatureVC.h"
#include "shell/home/MainBundle.h"
#include "shell/web/KSVWebView.h"
#include "shell/web/KSVWebViewSuperView.h"
#include "tools/server/CommunitySite.h"
#include "tools/server/LoopbackServer.h"

namespace {

using namespace std::chrono_literals;
using kestrova::shell::KSVHomeViewController;
using platform::native::NavigationController;
using platform::native::Point;

// The titles of the stand-in's four tab pages.
const char* const kTitles[] = {"动画广场", "关注", "发现", "我的"};

// A fresh start in the window: the new-feature pages, then the home screen
// with the four tabs' pages from the stand-in, in real page views.
class HomeWindowTest : public ::testing::Test {
 protected:
  // The order matters: the reset comes before the folders, network type, settings and login screen
  // maker are set, the server runs before its baseUrl goes into the settings, and the screen has
  // its size before the window takes its bounds from it.
  void SetUp() override {
    ASSERT_TRUE(platform::native::GtkSupport::available()) << "no display";
    platform::ProcessWide::resetAll();
    platform::RunLoop::main().reset();
    // Page loads and painting take real time, so this fixture runs the loop on the real clock.
    platform::RunLoop::main().useRealClock();
    root = std::filesystem::path(ANIMORA_TEST_OUTPUT_DIR) /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The folder is named after the running test, so it is emptied first to keep files of an
    // earlier run out of this one.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "app");
    std::filesystem::copy(std::filesystem::path(ANIMORA_APP_DIR) / "KestrovaBundle.bundle",
                          root / "app" / "KestrovaBundle.bundle", std::filesystem::copy_options::recursive);
    platform::AppDirs::setFolders(root / "app", root / "storage", root / "cache");
    platform::AppDirs::createWritableFolders();
    platform::native::NetworkStatus::setForced(platform::native::NetworkType::Wifi);
    site = std::make_unique<tools::CommunitySite>(server);
    server.start();
    kestrova::shell::HomeSettings::shared().siteBaseAddress = server.baseUrl();
    kestrova::shell::HomeSettings::shared().accountServiceBaseAddress = server.baseUrl();
    platform::native::Screen::setMain({375, 667}, 2);
    window = platform::native::Window::make(platform::native::Screen::mainBounds());
    window->makeKeyAndVisible();
    driver = std::make_unique<platform::native::UIDriver>(window);
    presenter = platform::native::WindowPresenter::open(window, "animora");
    KSVHomeViewController::setLoginScreenMaker(
        platform::Callable<platform::native::ViewControllerRef()>::function([] {
          auto login = std::make_shared<platform::native::ViewController>();
          login->setTitle("login");
          return login;
        }));
  }
  // The presenter and the driver were made from the window, so they go before it.
  void TearDown() override {
    presenter.reset();
    driver.reset();
    window.reset();
    server.stop();
    platform::ProcessWide::resetAll();
    platform::RunLoop::main().reset();
  }

  // Updates the presenter ahead of each check, so that conditions on drawn frames or captured
  // pixels can come true while waiting; the limit is 60 seconds.
  bool waitUntil(const std::function<bool()>& condition) {
    return driver->waitUntil(
        [&] {
          presenter->update();
          return condition();
        },
        60s);
  }
  std::shared_ptr<KSVHomeViewController> home() const { return KSVHomeViewController::sharedHomeViewController(); }
  // The tab's page is on screen: loaded, shown and no longer marked as loading.
  bool pageShown(int index) const {
    // The container or its page view may not exist yet, so both are tested before use. The count
    // of finished loads rules out a page view that is merely not marked as loading.
    auto c = home()->container(index);
    return c && !c->isHidden() && c->ksvWebView && !c->ksvWebView->isHidden() &&
           !c->ksvWebView->isLoadingDontLoad && c->ksvWebView->loadsFinished() > 0;
  }
  // Item tags start at 1, so the item of tab index 2 is itemCentre(3).
  Point itemCentre(int tag) const { return home()->tabbar()->viewWithTag(tag)->frameInWindow().center(); }
  size_t requests(int index) const { return server.countRequests(KSVHomeViewController::kTabPaths[index]); }

  std::filesystem::path root;
  tools::LoopbackServer server;
  std::unique_ptr<tools::CommunitySite> site;
  std::shared_ptr<platform::native::Window> window;
  std::unique_ptr<platform::native::UIDriver> driver;
  std::unique_ptr<platform::native::WindowPresenter> presenter;
};

TEST_F(HomeWindowTest, FreshStartPagesThenHomeWithItsTabs) {
  kestrova::shell::KSVChooseRoot::featureORHomeToRoot();
  auto pages = std::dynamic_pointer_cast<kestrova::shell::KSVNewFeatureVC>(window->rootViewController());
  ASSERT_TRUE(pages) << "a fresh start shows the new-feature pages";
  // The built version is expected in the user defaults already here, before the pages have been
  // swiped through.
  EXPECT_EQ(platform::native::UserDefaults::standardUserDefaults().stringForKey("CFBundleVersion"),
            kestrova::shell::MainBundle::kBuiltVersion);
  for (int page = 1; page <= 2; ++page) {
    // A drag of 240 points to the left, from x 300 to 60, turns one page, so two drags lead from
    // page 0 to page 2.
    driver->pan({300, 300}, {60, 300});
    ASSERT_TRUE(waitUntil([&] { return pages->pageControl()->currentPage() == page; })) << page;
  }
  // The tap on the last page swaps the window's root at once: the navigation controller is
  // expected right after it, without a wait.
  driver->tap(Point{187, 500});
  auto navigation = std::dynamic_pointer_cast<NavigationController>(window->rootViewController());
  ASSERT_TRUE(navigation);
  ASSERT_EQ(navigation->topViewController(), home());

  ASSERT_TRUE(waitUntil([&] { return pageShown(0) && home()->container(0)->ksvWebView->title() == kTitles[0]; }))
      << "the first tab's page comes from the stand-in";
  EXPECT_EQ(requests(0), 1u);
  {
    // In the window the page's widget keeps to its view's frame: the tab bar
    // under it shows and takes the mouse.
    const int before = presenter->framesDrawn();
    // Waits for a frame beyond the count just read, so the widget is measured after a draw that
    // followed the page's showing.
    ASSERT_TRUE(waitUntil([&] { return presenter->framesDrawn() > before; }));
    auto page = home()->container(0)->ksvWebView;
    const double s = presenter->scale().value;
    ASSERT_TRUE(waitUntil([&] { return gtk_widget_get_height(page->widget()) > 0; }));
    // The frame is in points and the widget is laid out at the window's scale: at a scale of 1.5,
    // a frame 600 high expects a widget of 900.
    EXPECT_EQ(gtk_widget_get_height(page->widget()), static_cast<int>(std::lround(page->frame().height * s)));
    // The page engine paints on its own schedule: the page's own pixels
    // (anything but the white ground between the bars) show in time.
    platform::BitmapDataRef shown;
    auto pagePainted = [&] {
      shown = presenter->capture();
      // The point (60, 660) lies in the tab bar, which at 49 high on a 667 point screen starts at
      // 618. A page widget spilling over the bar would hide its grey, 247 or 0xF7 a channel, and
      // fail here.
      if (shown->getPixel(static_cast<int>(60 * s), static_cast<int>(660 * s)) != 0xF7F7F7u) return false;
      // Samples every fourth pixel between 70 and 600 points down. Zero is passed over like white,
      // so a black or blank capture does not count as a painted page.
      for (int y = static_cast<int>(70 * s); y < static_cast<int>(600 * s); y += 4)
        for (int x = 0; x < shown->width(); x += 4)
          if (const uint32_t p = shown->getPixel(x, y); p != 0xFFFFFFu && p != 0) return true;
      return false;
    };
    EXPECT_TRUE(waitUntil(pagePainted)) << "the first tab's page shows in the window";
    // The expectation above does not stop the test when it fails, so the last capture is written
    // in that case too.
    platform::PNGCodec::writeFile(*shown, (root / "home-window.png").string());
    EXPECT_EQ(shown->getPixel(static_cast<int>(60 * s), static_cast<int>(660 * s)), 0xF7F7F7u) << "the tab bar";
  }

  // With a login, every tab opens; switching keeps the pages alive.
  kestrova::shell::KSVArchiverTool::saveToken(std::string("tok-1"), std::string("42"), std::string("小明"));
  for (int index : {1, 2, 3}) {
    driver->tap(itemCentre(index + 1));
    ASSERT_TRUE(
        waitUntil([&] { return pageShown(index) && home()->container(index)->ksvWebView->title() == kTitles[index]; }))
        << index;
    EXPECT_EQ(requests(index), 1u) << index;
  }
  auto firstPage = home()->container(0)->ksvWebView;
  driver->tap(itemCentre(1));
  ASSERT_TRUE(waitUntil([&] { return pageShown(0); }));
  EXPECT_EQ(home()->container(0)->ksvWebView, firstPage) << "the same page view, kept";
  for (int index = 1; index < 4; ++index) EXPECT_EQ(requests(index), 1u) << "no tab loaded twice";

  // A double tap reloads the tab.
  const size_t before = requests(0);
  // The bar gets a single tap and then a double tap. The wait asks for a request beyond the
  // earlier count as well as a shown page, since the old page still on screen would satisfy the
  // second part alone.
  driver->doubleTap(itemCentre(1));
  ASSERT_TRUE(waitUntil([&] { return requests(0) > before && pageShown(0); }));

  // Logout empties the tabs; the first loads anew.
  home()->logout();
  // Checked without a wait: logout itself has to leave one entry behind.
  EXPECT_EQ(home()->webViewDict().size(), 1u);
  const size_t afterLogout = requests(0);
  ASSERT_TRUE(waitUntil([&] { return pageShown(0); }));
  // The new load may have reached the server before afterLogout was read, so an equal count is
  // accepted.
  EXPECT_GE(requests(0), afterLogout);
  // firstPage still owns the old page view, so a new one cannot turn up at the same address and
  // the comparison holds.
  EXPECT_NE(home()->container(0)->ksvWebView, firstPage);
}

// The page engine's complaints about agents, caught while a test runs.
std::vector<std::string>& engineComplaints() {
  // Static so that the plain C log handler can reach it. The list outlives a test, which is why
  // the test clears it first.
  static std::vector<std::string> lines;
  return lines;
}

// Keeps critical messages that mention UserAgent, then hands the message on to GLib's default
// handler so it is still logged.
void catchComplaint(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
  if ((level & G_LOG_LEVEL_CRITICAL) && message && std::string(message).find("UserAgent") != std::string::npos)
    engineComplaints().push_back(message);
  g_log_default_handler(domain, level, message, nullptr);
}

TEST_F(HomeWindowTest, TheFirstTabsFirstLoadAlreadyCarriesTheHomeTag) {
  engineComplaints().clear();
  // Installed before the root choice, so that complaints from the first tab's load are caught as
  // well.
  GLogFunc previous = g_log_set_default_handler(catchComplaint, nullptr);
  // A second start: straight to the home screen.
  platform::native::UserDefaults::standardUserDefaults().setObject(
      platform::Value(kestrova::shell::MainBundle::kBuiltVersion), kestrova::shell::MainBundle::kBundleVersionKey);
  kestrova::shell::KSVChooseRoot::featureORHomeToRoot();
  ASSERT_TRUE(waitUntil([&] { return requests(0) >= 1 && pageShown(0); }));
  std::string agent;
  for (const auto& r : server.requests())
    if (r.path == KSVHomeViewController::kTabPaths[0]) {
      // Takes the first matching request and stops; a later load that carries the tag would
      // otherwise cover up a first one without it.
      agent = r.header("User-Agent");
      break;
    }
  EXPECT_NE(agent.find("QorMobileAddr/1.0"), std::string::npos) << agent;
  // The home screen leaves and comes back: the tag's blank stays at the end
  // for a while, which the engine must never see.
  auto navigation = std::dynamic_pointer_cast<NavigationController>(window->rootViewController());
  ASSERT_TRUE(navigation);
  auto other = std::make_shared<platform::native::ViewController>();
  navigation->pushViewController(other, false);
  // The next page must load while the home screen is away, so the push has to be finished first.
  ASSERT_TRUE(waitUntil([&] { return home()->appearance() == platform::native::Appearance::Disappeared; }));
  // A page view outside the tabs; its load is awaited before the complaints are read.
  auto page = std::make_shared<kestrova::shell::KSVWebView>(platform::native::Rect{0, 0, 375, 600});
  other->view()->addSubview(page);
  page->loadUrl(server.baseUrl() + KSVHomeViewController::kTabPaths[2]);
  ASSERT_TRUE(waitUntil([&] { return page->loadsFinished() > 0; }));
  g_log_set_default_handler(previous, nullptr);
  // The streamed text is evaluated when the expectation fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(engineComplaints().empty()) << engineComplaints().front();
}

TEST_F(HomeWindowTest, TheFourTabsPagesShareOnePageProcess) {
  platform::native::UserDefaults::standardUserDefaults().setObject(
      platform::Value(kestrova::shell::MainBundle::kBuiltVersion), kestrova::shell::MainBundle::kBundleVersionKey);
  // The stored login lets the taps on tabs 1 and 3 open their pages, and the stored version skips
  // the new-feature pages.
  kestrova::shell::KSVArchiverTool::saveToken(std::string("tok-1"), std::string("42"), std::string("小明"));
  kestrova::shell::KSVChooseRoot::featureORHomeToRoot();
  ASSERT_TRUE(waitUntil([&] { return pageShown(0); }));
  // A tab's page view is dereferenced below for the four tabs, so they must have been opened by
  // then.
  for (int index : {1, 2, 3}) {
    driver->tap(itemCentre(index + 1));
    ASSERT_TRUE(waitUntil([&] { return pageShown(index); })) << index;
  }
  // The page process of one tab ends: every tab's page ends with it.
  int ended[KSVHomeViewController::kTabCount] = {};
  // The handler captures nothing, as a C callback requires; the counter of its tab comes in
  // through the user data pointer.
  for (int index = 0; index < KSVHomeViewController::kTabCount; ++index)
    g_signal_connect(home()->container(index)->ksvWebView->widget(), "web-process-terminated",
                     G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer count) {
                       ++*static_cast<int*>(count);
                     }),
                     &ended[index]);
  // Ends the process through tab 2 alone. With separate processes three counters would stay at 0
  // and the wait below would run out.
  webkit_web_view_terminate_web_process(WEBKIT_WEB_VIEW(home()->container(2)->ksvWebView->widget()));
  EXPECT_TRUE(waitUntil([&] { return std::all_of(std::begin(ended), std::end(ended), [](int n) { return n > 0; }); }))
      << ended[0] << ended[1] << ended[2] << ended[3];
  // The handlers point into the local array ended, and the page views outlive this function, so
  // they are disconnected by that pointer before the array goes.
  for (int index = 0; index < KSVHomeViewController::kTabCount; ++index)
    g_signal_handlers_disconnect_by_data(home()->container(index)->ksvWebView->widget(), &ended[index]);
}

}  // namespace
