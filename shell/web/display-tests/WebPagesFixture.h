/*
 * Drives real community pages in a window so that a test can watch what their page calls do. A
 * navigation that a page asks for reaches PageScreen::decide, which passes it to KSVTool;
 * qorWindow's actions then find the navigation stack through TestHome, while status events of the
 * stage's context collect in stageEvents. Much of this hangs on process-wide singletons, so SetUp
 * resets and fills them in order of need and TearDown empties them again. Tests wait through pump,
 * which keeps the window presented while a condition is polled. The page exists from showPage on,
 * so click and homePage come after it.
 */
#pragma once
// The fixture of the display tests of the shell's pages: the stand-in's
// community site on a loopback server, a phone window whose root is a
// navigation controller holding a page screen (a community page in a page
// container, its page calls going to the main dispatcher), the page
// actions' home (that navigation controller), a native shell behind the
// interactive context that pushes the stage's view controller onto real
// navigation stacks, and the stage's end of the "interactive" context.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bridge/native/ExtensionEntry.h"
#include "bridge/native/InteractiveContext.h"
#include "bridge/native/InteractiveHost.h"
#include "platform/core/RunLoop.h"
#include "platform/extension/ExtensionContext.h"
#include "platform/extension/StatusEvent.h"
#include "platform/native/CookieStore.h"
#include "platform/native/GtkSupport.h"
#include "platform/native/NavigationController.h"
#include "platform/native/Screen.h"
#include "platform/native/UIDriver.h"
#include "platform/native/UserDefaults.h"
#include "platform/native/ViewController.h"
#include "platform/native/Window.h"
#include "platform/native/WindowPresenter.h"
#include "platform/runtime/AppDirs.h"
#include "shell/app/KSVshowToastText.h"
#include "shell/web/CommunitySettings.h"
#include "shell/web/KSVANEHelfCommentsViewController.h"
#include "shell/web/KSVTool.h"
#include "shell/web/KSVWebViewSuperView.h"
#include "shell/web/PageActionHost.h"
#include "shell/web/QorCall.h"
#include "shell/web/qorWindow.h"
#include "tools/server/CommunitySite.h"
#include "tools/server/LoopbackServer.h"

namespace kestrova::shell::testing {

using namespace std::chrono_literals;
namespace pn = platform::native;

// A screen showing one community page the way the home tabs do.
class PageScreen : public pn::ViewController {
 public:
  std::shared_ptr<KSVWebViewSuperView> container;
  int pageCalls = 0;  // "qor" URLs this page asked to load

  // Builds a container of the main screen's size and loads the address in it. The decision handler
  // is set before loadUrl, so the first navigation already passes through decide.
  void show(const std::string& url) {
    view()->setBackgroundColor(pn::Color::white());
    const auto bounds = pn::Screen::mainBounds();
    container = KSVWebViewSuperView::initWithMyFrame(0, 0, int(bounds.width), int(bounds.height), {}, 0);
    view()->addSubview(container);
    // Nothing in this class waits for a finished load to reveal the page, so it is shown from the
    // start.
    container->ksvWebView->setHidden(false);
    container->ksvWebView->setDecisionHandler(platform::callable_mp(this, &PageScreen::decide));
    container->ksvWebView->loadUrl(url);
  }
  // Counts a page call before handing it on, so a call is counted whatever the dispatcher answers.
  // The dispatcher's true lets the page navigate; false keeps it where it is.
  pn::NavigationPolicy decide(pn::WebView&, const pn::NavigationRequest& request) {
    if (QorCall::parse(request.url)) ++pageCalls;
    // shared_from_this needs an owning shared_ptr, so a PageScreen has to be made with
    // make_shared, as SetUp does.
    auto self = std::static_pointer_cast<pn::ViewController>(shared_from_this());
    return KSVTool::sharedManager()->JsToUseiOSMethod(request, container->ksvWebView, self)
               ? pn::NavigationPolicy::Allow
               : pn::NavigationPolicy::Refuse;
  }
};

// The home screen's part for the page actions.
class TestHome : public PageActionHost {
 public:
  // Null until SetUp fills it in; with null, qorWindow's screen-opening actions return without
  // doing anything.
  std::shared_ptr<pn::NavigationController> navigation;
  // qorWindow::clearToken calls logout once at its end, so this counts the logouts that ran
  // through to the host.
  int logouts = 0;
  std::vector<std::string> shareSheets;
  std::shared_ptr<pn::NavigationController> homeNavigationController() override { return navigation; }
  void logout() override { ++logouts; }
  // A new plain controller for each request; the title "login" is what a test can recognise it by
  // on the stack.
  pn::ViewControllerRef makeLoginScreen() override {
    auto login = std::make_shared<pn::ViewController>();
    login->setTitle("login");
    return login;
  }
  // Keeps one entry for each sheet asked for and ignores the model, so the size of shareSheets is
  // the number of sheets.
  void openShareSheet(const std::shared_ptr<shareModel>&, const platform::ObjectRef&) override {
    shareSheets.push_back("sheet");
  }
};

// The native shell behind the interactive context, on real navigation stacks.
class TestShell : public native::InteractiveHost {
 public:
  // Weak, so the shell does not prolong the life of the navigation controller; rootViewController
  // answers null once it is gone.
  std::weak_ptr<pn::ViewController> root;
  platform::ObjectRef rootViewController() override { return root.lock(); }
  void featureORHomeToRoot() override {}
  // Pushes onto the stack that already holds the given screen. The answer tells whether a push
  // happened: pushing the stage gives true, and pushing it again while it is still on a stack
  // gives false.
  bool pushViewController(const platform::ObjectRef& screen, const platform::ObjectRef& viewController) override {
    auto s = std::dynamic_pointer_cast<pn::ViewController>(screen);
    auto v = std::dynamic_pointer_cast<pn::ViewController>(viewController);
    auto nav = s ? s->navigationController() : nullptr;
    // A failed cast leaves s or v null and ends here too. A controller that already has a
    // navigation controller is refused, so it never sits on two stacks or twice on one.
    if (!nav || !v || v->navigationController()) return false;
    nav->pushViewController(v, true);
    return true;
  }
  bool popViewController(const platform::ObjectRef& viewController) override {
    auto v = std::dynamic_pointer_cast<pn::ViewController>(viewController);
    auto nav = v ? v->navigationController() : nullptr;
    // popViewController takes off whatever is on top, so the request is honoured only when the
    // given controller is that top one; otherwise another screen would disappear.
    if (!nav || nav->topViewController() != v) return false;
    nav->popViewController(true);
    return true;
  }
  void share(const std::string&, const std::string&, const std::string&, const platform::ObjectRef&) override {}
  void showToastText(const std::string&) override {}
  // Goes to the application's own shared comment controller, not to a stub, which is why TearDown
  // has to remove the comment view.
  void createCommentView(const std::string& url, const platform::ObjectRef& parent, int32_t x, int32_t y,
                         int32_t width, int32_t height) override {
    KSVANEHelfCommentsViewController::sharedManager()->initCreateWebView(url, parent, x, y, width, height);
  }
  void removeCommentView() override { KSVANEHelfCommentsViewController::sharedManager()->removeCommentView(); }
  // The width in points, cut to a whole number: 375 with the default screen.
  int32_t screenWidth() override { return int32_t(pn::Screen::mainBounds().width); }
};

class WebPagesFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed assertion leaves SetUp here and skips the test body, but TearDown still runs, with
    // the pointers below still null.
    ASSERT_TRUE(pn::GtkSupport::available()) << "no display";
    // The main loop is shared by the tests of the process, so each starts from a reset one. It
    // runs on the real clock because the server and the page engine work in real time.
    platform::RunLoop::main().reset();
    platform::RunLoop::main().useRealClock();
    root = std::filesystem::path(ANIMORA_TEST_OUTPUT_DIR) /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Cleared before the test and not after it, so a run never sees the storage of an earlier one
    // and its own files remain to be looked at.
    std::filesystem::remove_all(root);
    platform::AppDirs::setFolders(ANIMORA_APP_DIR, root / "storage", root / "cache");
    platform::AppDirs::createWritableFolders();
    pn::CookieStore::resetShared();
    pn::UserDefaults::resetStandard();
    KSVshowToastText::resetShared();
    // The site is attached to the server before the server starts, so no request can arrive ahead
    // of it.
    site = std::make_unique<tools::CommunitySite>(server);
    server.start();

    CommunitySettings::reset();
    auto& settings = CommunitySettings::shared();
    // qorWindow drops an action whose address the settings refuse, so the settings have to fit the
    // loopback server. The base address is read after the server has started.
    settings.parentDomain = "127.0.0.1";
    settings.allowPlainHttp = true;  // the stand-in serves plain http
    settings.siteBaseUrl = server.baseUrl();

    // The extension is declared and its host set before a context is created under its id.
    native::declareExtension();
    shell = std::make_shared<TestShell>();
    native::InteractiveContext::sharedManager().setHost(shell);
    stageContext = platform::ExtensionContext::createExtensionContext(native::EXTENSION_ID, "interactive");
    // Appends each status event as a pair of level and code, in order of arrival. The cast relies
    // on the listener being added for the STATUS type alone.
    statusListener = platform::callable_fn<void(platform::Event&)>(owner.get(), [this](platform::Event& e) {
      auto& s = static_cast<platform::StatusEvent&>(e);
      stageEvents.push_back({s.level(), s.code()});
    });
    stageContext->addEventListener(platform::StatusEvent::STATUS, statusListener);
    stage = std::make_shared<pn::ViewController>();
    stage->setTitle("stage");
    // The stage's controller is only handed over here; it is on no stack yet, so TestShell can
    // push it.
    native::InteractiveContext::sharedManager().airViewController = stage;

    // Comes before the window and the pages, whose sizes are read from the main screen. SetUp runs
    // after construction, so an override of screenPoints in a derived fixture takes effect here.
    pn::Screen::setMain(screenPoints(), 2);
    window = pn::Window::make(pn::Screen::mainBounds());
    home = std::make_shared<PageScreen>();
    navigation = pn::NavigationController::withRoot(home);
    navigation->setNavigationBarHidden(true);
    window->setRootViewController(navigation);
    // Gives the shell the same navigation controller that the page actions use below, so both act
    // on one stack.
    shell->root = navigation;
    window->makeKeyAndVisible();
    presenter = pn::WindowPresenter::open(window, "animora");
    driver = std::make_unique<pn::UIDriver>(window);

    homeLink = std::make_shared<TestHome>();
    homeLink->navigation = navigation;
    qorWindow::sharedQorWindow()->setHost(homeLink);
  }

  void TearDown() override {
    // The singletons outlive the fixture, so what they hold of this test is released first: the
    // comment view, the page actions' host and sub screen, and the context's controllers.
    KSVANEHelfCommentsViewController::sharedManager()->removeCommentView();
    qorWindow::sharedQorWindow()->setHost(nullptr);
    qorWindow::sharedQorWindow()->OpenScreen.reset();
    qorWindow::sharedQorWindow()->viewController.reset();
    native::InteractiveContext::sharedManager().setHost(nullptr);
    native::InteractiveContext::sharedManager().airViewController.reset();
    native::InteractiveContext::sharedManager().forwardViewCortoller.reset();
    // The presenter goes before the window it presents, and the server stops after the window's
    // references are dropped. The main loop is reset last, after the steps that might still use
    // it.
    presenter.reset();
    home.reset();
    navigation.reset();
    window.reset();
    stageContext.reset();
    server.stop();
    CommunitySettings::reset();
    KSVshowToastText::resetShared();
    pn::CookieStore::resetShared();
    pn::UserDefaults::resetStandard();
    platform::RunLoop::main().reset();
  }

  // The phone the test runs on, in points.
  virtual pn::Size screenPoints() const { return {375, 667}; }

  // Polls done until it holds or the deadline passes, updating the presenter before each check so
  // that done sees the newest state. Callers read the result as whether the condition was met.
  bool pump(const std::function<bool()>& done, std::chrono::milliseconds deadline = 20s) {
    return driver->waitUntil(
        [&] {
          if (presenter) presenter->update();
          return done();
        },
        deadline);
  }

  // Lets the loop and the page engine run for a while (for what must not happen).
  void settle(std::chrono::milliseconds time = 500ms) {
    // The condition itself ends the wait; the deadline lies a second later so that it does not cut
    // the wait short. With 500 ms the condition holds at 500 and the deadline is at 1500.
    const auto end = std::chrono::steady_clock::now() + time;
    pump([&] { return std::chrono::steady_clock::now() >= end; }, time + 1s);
  }

  bool showPage(const std::string& url, const std::string& title) {
    home->show(url);
    return waitForTitle(home->container->ksvWebView, title);
  }
  // The title can be set while the page is still loading, so both are asked for. A null page never
  // satisfies the condition and runs into the deadline.
  bool waitForTitle(const std::shared_ptr<pn::WebView>& page, const std::string& title) {
    return pump([&] { return page && page->title() == title && !page->isLoading(); });
  }

  // The script's result in the page as text.
  std::string script(const std::shared_ptr<pn::WebView>& page, const std::string& js) {
    // The result comes through a callback, so the loop is pumped until it has run. A missing
    // result is returned as "error: " and the message, which a comparison with the expected text
    // then shows.
    bool done = false;
    std::string out;
    page->evaluateScript(js, platform::callable_fn<void(const std::optional<std::string>&, const std::string&)>(
                                 owner.get(), [&](const std::optional<std::string>& r, const std::string& error) {
                                   out = r ? *r : "error: " + error;
                                   done = true;
                                 }));
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(pump([&] { return done; }, 10s)) << js;
    return out;
  }
  std::string answers(const std::shared_ptr<pn::WebView>& page) { return script(page, "JSON.stringify(page.answers)"); }
  // Clicks the page's button and waits until the page call went through the dispatcher.
  void click(const std::string& id) {
    // Read before the click, since the page call may already arrive while script pumps for its own
    // answer. With 2 calls before, the wait ends at 3.
    const int before = home->pageCalls;
    // The trailing 'clicked' gives the script a text result, as click() itself returns undefined.
    script(homePage(), "document.getElementById('" + id + "').click(); 'clicked'");
    EXPECT_TRUE(pump([&] { return home->pageCalls > before; }, 10s)) << id;
  }

  // Needs an earlier showPage or home->show; before that the container is null.
  std::shared_ptr<pn::WebView> homePage() const { return home->container->ksvWebView; }
  std::string url(const std::string& path) const { return server.baseUrl() + path; }

  // The object that the fixture's callbacks are bound to, as the fixture itself is not a
  // platform::Object.
  std::shared_ptr<platform::Object> owner = std::make_shared<platform::Object>();
  std::filesystem::path root;
  // Declared before site, which is built on it, so that members destroyed in reverse order take
  // the site down first.
  tools::LoopbackServer server;
  std::unique_ptr<tools::CommunitySite> site;
  std::shared_ptr<TestShell> shell;
  std::shared_ptr<platform::ExtensionContext> stageContext;
  platform::Listener statusListener;
  std::vector<std::pair<std::string, std::string>> stageEvents;
  std::shared_ptr<pn::ViewController> stage;
  std::shared_ptr<pn::Window> window;
  std::shared_ptr<PageScreen> home;
  std::shared_ptr<pn::NavigationController> navigation;
  std::unique_ptr<pn::WindowPresenter> presenter;
  std::unique_ptr<pn::UIDriver> driver;
  std::shared_ptr<TestHome> homeLink;
};

}  // namespace kestrova::shell::testing
