/*
 * Drives the shared qorWindow object with the JSON text a page would pass and observes what
 * reaches the home screen, the stage and the share API. Requests to the stage are read from a log
 * on the extension context, pushed screens from the home navigation stack, and share answers come
 * from a loopback server whose reply a test sets beforehand. qorWindow and the interactive context
 * are shared by the whole process, so the fixture connects them to its own hosts in SetUp and
 * disconnects them in TearDown.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "bridge/native/ExtensionEntry.h"
#include "bridge/native/InteractiveContext.h"
#include "bridge/native/tests/NativeTestSupport.h"
#include "platform/native/NativeDirs.h"
#include "platform/native/NavigationController.h"
#include "platform/native/UIDriver.h"
#include "platform/native/Window.h"
#include "shell/account/AccountSignIn.h"
#include "shell/account/KSVArchiverTool.h"
#include "shell/app/HttpExchange.h"
#include "shell/web/KSVOpenScreenViewController.h"
#include "shell/web/KSVTool.h"
#include "shell/web/qorWindow.h"
#include "shell/web/VVViewNoControlPlayerViewController.h"
#include "shell/web/tests/WebTestSupport.h"
#include "tools/server/LoopbackServer.h"

namespace kestrova::shell {
namespace {

namespace pn = platform::native;
using platform::Value;

// Stands in for the home screen: it hands out the test's navigation stack and login screen, and
// records logouts and share sheets for later checks.
class RecordingHome : public PageActionHost {
 public:
  std::shared_ptr<pn::NavigationController> navigation;
  int logouts = 0;
  std::vector<std::string> sheets;
  std::shared_ptr<pn::NavigationController> homeNavigationController() override { return navigation; }
  void logout() override { ++logouts; }
  pn::ViewControllerRef login;
  pn::ViewControllerRef makeLoginScreen() override { return login; }
  void openShareSheet(const std::shared_ptr<shareModel>&, const platform::ObjectRef& presenter) override {
    // Records the name of the presenting screen, or "nothing" when the presenter is null or of
    // another type, so a test sees who presented the sheet as well as how often.
    auto screen = std::dynamic_pointer_cast<native::testing::Screen>(presenter);
    sheets.push_back(screen ? screen->name : "nothing");
  }
};

class QorWindowTest : public testing::WebTest {
 protected:
  void SetUp() override {
    WebTest::SetUp();
    // The handler reads shareReply when a request arrives, so a test can change the answer between
    // two shares without registering the route again.
    server.route("", "/index.php", [this](const tools::LoopbackServer::Request&) {
      tools::LoopbackServer::Reply r;
      r.contentType = "application/json";
      r.body = shareReply;
      return r;
    });
    server.start();
    CommunitySettings::shared().siteBaseUrl = server.baseUrl();
    HttpExchange::resetLimits();

    native::declareExtension();
    shell = std::make_shared<native::testing::FakeHost>();
    interactive().setHost(shell);
    interactive().airViewController = shell->stage;
    // The shared context may still hold a screen from an earlier test, so it is emptied before
    // this one starts.
    interactive().forwardViewCortoller.reset();
    stageContext = platform::ExtensionContext::createExtensionContext(native::EXTENSION_ID, "interactive");
    stageEvents = std::make_unique<native::testing::StatusLog>(stageContext);
    pageScreen = native::testing::screenInNavigation("page");

    window = pn::Window::make(pn::Screen::mainBounds());
    home = std::make_shared<RecordingHome>();
    home->navigation = pn::NavigationController::withRoot(std::make_shared<pn::ViewController>());
    window->setRootViewController(home->navigation);
    window->makeKeyAndVisible();
    actions().setHost(home);
  }
  // The hosts and screens belong to this fixture but are referenced from shared objects. They are
  // detached here so that the next test does not reach them, and the stored login is removed
  // because it would change the token that later requests carry.
  void TearDown() override {
    actions().setHost(nullptr);
    actions().OpenScreen.reset();
    actions().viewController.reset();
    interactive().setHost(nullptr);
    interactive().airViewController.reset();
    interactive().forwardViewCortoller.reset();
    native::testing::releaseScreens();
    KSVArchiverTool::removeToken();
    server.stop();
    WebTest::TearDown();
  }
  static qorWindow& actions() { return *qorWindow::sharedQorWindow(); }
  static native::InteractiveContext& interactive() { return native::InteractiveContext::sharedManager(); }

  // Shares the film of the page's argument and waits for the share API's answer.
  void share(const std::string& argument) {
    // The server keeps its requests for the whole test, so a second share is recognised by the
    // count rising above this value and not by the list being non-empty.
    const size_t before = server.requests().size();
    actions().share(argument, pageScreen);
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return server.requests().size() > before; }));
    // The wait above ends once the server has seen the request, which can be before the app has
    // handled the reply. This condition is never true, so the loop keeps running until its limit
    // of 200 and the result is deliberately ignored.
    platform::RunLoop::main().runUntil([&] { return false; }, 200);
  }
  // Returns every stage request logged since the events were last cleared, after giving queued
  // events a turn. An event is a code, a bar and JSON, so "CODE|{}" is parsed from "{}". Without a
  // bar, find gives npos, adding 1 wraps to 0, and the whole text is parsed.
  std::vector<Value> stageRequests() {
    platform::RunLoop::main().advance(0);
    std::vector<Value> out;
    for (const auto& e : stageEvents->events) out.push_back(Value::fromJson(e.substr(e.find('|') + 1)));
    return out;
  }

  tools::LoopbackServer server;
  // Code 9 makes share() offer to export the film; tests that need another answer assign it before
  // sharing.
  std::string shareReply = R"({"code": 9})";
  std::shared_ptr<native::testing::FakeHost> shell;
  std::shared_ptr<platform::ExtensionContext> stageContext;
  std::unique_ptr<native::testing::StatusLog> stageEvents;
  std::shared_ptr<native::testing::Screen> pageScreen;
  std::shared_ptr<pn::Window> window;
  std::shared_ptr<RecordingHome> home;
};

TEST_F(QorWindowTest, AFilmWithoutAVideoIsExportedWithOnlyTheKeysTheStageReads) {
  KSVArchiverTool::saveToken("t-5", "u-5", "n");
  const std::string argument =
      R"({"id": "w&1", "scriptId": "9001", "scriptUrl": "https://films.animora-cdn.example/f/9001",)"
      R"( "requestHeaders": {"X-TOKEN-ID": "stolen"}, "token": "forged"})";
  share(argument);
  const auto asked = server.requests().back();
  EXPECT_EQ(asked.method, "POST");
  // The id "w&1" must arrive as w%261: a bare ampersand would end the weibo_id value and start
  // another query parameter.
  EXPECT_EQ(asked.query, "app=api&api_version=Qor&mod=Share&act=videoReady&weibo_id=w%261&token=t-5");
  pn::UIDriver driver(window);
  ASSERT_TRUE(window->visibleAlert());
  EXPECT_EQ(window->visibleAlert()->title(), "提示");
  EXPECT_EQ(window->visibleAlert()->message(), "本动画第一次被分享，快来生成视频分享吧！ ");
  // Declining must leave the stage untouched. The same film is then shared again, because the
  // answered alert is gone and accepting needs a new one.
  ASSERT_TRUE(driver.answerAlert("关闭"));
  EXPECT_TRUE(stageRequests().empty());

  share(argument);
  ASSERT_TRUE(driver.answerAlert("继续"));
  auto requests = stageRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(stageEvents->events[0].substr(0, stageEvents->events[0].find('|')),
            native::InteractiveContext::CALL_START_EXPORT);
  const Value& r = requests[0];
  // Comparing the full key list shows that requestHeaders from the page is not passed on. The
  // page's id becomes weiboId, and its own token value is replaced by that of the stored login,
  // t-5.
  EXPECT_EQ(r.keys(), (std::vector<std::string>{"scriptId", "scriptUrl", "weiboId", "token"}));
  EXPECT_EQ(r.get("weiboId").toString(), "w&1");
  EXPECT_EQ(r.get("token").toString(), "t-5");
  EXPECT_EQ(r.get("scriptId").toString(), "9001");
  // The stage is pushed onto the navigation of the screen that shared, not onto the home screen's
  // stack.
  EXPECT_EQ(native::testing::names(*pageScreen->navigation), (std::vector<std::string>{"page", "stage"}));
}

// Goes through three further answers: code "200" as text shows an alert with just a close button,
// 0 with a result opens the share sheet, and 3 does nothing visible.
TEST_F(QorWindowTest, TheShareAPIsOtherAnswers) {
  shareReply = R"({"code": "200"})";
  share(R"({"id": "w-1"})");
  ASSERT_TRUE(window->visibleAlert());
  EXPECT_EQ(window->visibleAlert()->message(), "本动画暂不支持分享！");
  EXPECT_EQ(window->visibleAlert()->buttonTitles(), (std::vector<std::string>{"关闭"}));
  // The alert has to be dismissed here, or the later checks that none is visible would find this
  // one.
  pn::UIDriver(window).answerAlert("关闭");

  shareReply = R"({"code": 0, "result": {"title": "小狐狸", "url": "https://www.animora.example/s/1"}})";
  share(R"({"id": "w-1"})");
  EXPECT_EQ(home->sheets, (std::vector<std::string>{"page"}));
  EXPECT_FALSE(window->visibleAlert());

  shareReply = R"({"code": 3})";
  share(R"({"id": "w-1"})");
  EXPECT_FALSE(window->visibleAlert());
  // The single entry is the sheet from the previous share, so an unchanged size shows that code 3
  // opened no further one.
  EXPECT_EQ(home->sheets.size(), 1u);
  EXPECT_TRUE(stageRequests().empty());
}

// A film without scriptUrl still opens, whereas one with an address must name an accepted host
// over an accepted scheme.
TEST_F(QorWindowTest, FilmsFromOtherHostsAreNotOpened) {
  const std::pair<const char*, bool> cases[] = {
      {R"({"scriptId": "1", "scriptUrl": "https://films.animora-cdn.example/f/1"})", true},
      {R"({"scriptId": "1", "scriptUrl": "https://www.animora.example/f/1"})", true},
      {R"({"scriptId": "1"})", true},
      {R"({"scriptId": "1", "scriptUrl": "https://evil.example/f/1"})", false},
      {R"({"scriptId": "1", "scriptUrl": "file:///etc/passwd"})", false},
  };
  for (const auto& [argument, opened] : cases) {
    SCOPED_TRACE(argument);
    // Takes away the stage that the previous case may have pushed. The loop gets a turn before the
    // log is cleared, so events queued by the pop are dropped as well and the count for this case
    // starts from zero.
    shell->popViewController(shell->stage);
    platform::RunLoop::main().advance(0);
    stageEvents->events.clear();
    actions().openAnimoraPlayer(std::string(argument), pageScreen);
    EXPECT_EQ(stageRequests().size(), opened ? 1u : 0u);
  }
  auto before = home->navigation->viewControllers().size();
  actions().openVideoPlayer(std::string(R"({"url": "https://evil.example/v.mp4"})"));
  EXPECT_EQ(home->navigation->viewControllers().size(), before);
}

TEST_F(QorWindowTest, PagesOpenOnlyHttpAddressesOfTheSiteAndTheServiceHosts) {
  std::vector<std::string> traces;
  // The sink is process-wide and its lambda refers to the local traces vector. The previous sink
  // must therefore be put back before the test returns, or a later trace would write to a
  // destroyed object.
  auto previous = platform::setTraceSink([&](const std::string& line) { traces.push_back(line); });
  struct Case {
    std::string address;
    bool opened;
  };
  const std::vector<Case> cases = {
      {"https://www.animora.example/mobile/sub", true},
      {"http://m.animora.example/mobile/sub", true},
      {"https://films.animora-cdn.example/page", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(document.cookie)", false},
      {"data:text/html,<script>alert(1)</script>", false},
      {"about:blank", false},
      {"https://evil.example/mobile", false},
      {"https://animora.example.evil.example/", false},
      {"qor://openSubWebScreen/x/cb", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    const Value argument = Value::map({{"url", c.address}});
    // Opened screens are not popped between cases, so the depth is measured anew and the
    // expectation is growth by one or by nothing.
    const auto depth = home->navigation->viewControllers().size();
    traces.clear();
    actions().openSubWebScreen(argument.toJson());
    EXPECT_EQ(home->navigation->viewControllers().size(), depth + (c.opened ? 1 : 0)) << "sub screen";
    // Counts the matching trace lines: a refused address must be reported exactly once and an
    // opened one not at all. The traces were cleared just before the call, so refusals from
    // earlier cases do not add up.
    const auto refusals = std::count_if(traces.begin(), traces.end(), [](const std::string& line) {
      return line.find("openSubWebScreen refused") != std::string::npos;
    });
    EXPECT_EQ(refusals, c.opened ? 0 : 1);

    // The video address is one that is accepted elsewhere in this test, so the outcome depends on
    // commentUrl alone.
    const Value player = Value::map({{"url", "https://films.animora-cdn.example/v.mp4"}, {"commentUrl", c.address}});
    const auto before = home->navigation->viewControllers().size();
    actions().openVideoPlayer(player.toJson());
    EXPECT_EQ(home->navigation->viewControllers().size(), before + (c.opened ? 1 : 0)) << "player";

    shell->popViewController(shell->stage);
    platform::RunLoop::main().advance(0);
    stageEvents->events.clear();
    // The film has no scriptUrl, which by itself does not prevent opening, so again commentUrl
    // decides.
    const Value film = Value::map({{"scriptId", "1"}, {"commentUrl", c.address}});
    actions().openAnimoraPlayer(film.toJson(), pageScreen);
    EXPECT_EQ(stageRequests().size(), c.opened ? 1u : 0u) << "stage player";
  }
  actions().openSubWebScreen(std::string(R"({"title": "no address"})"));
  platform::setTraceSink(previous);
  for (const auto& line : traces) EXPECT_EQ(line.find("evil"), std::string::npos) << line;
}

TEST_F(QorWindowTest, ThePlayersLoginPromptOpensTheHomeScreensLoginScreen) {
  // Set before the player opens, because makeLoginScreen hands back this very object and the check
  // below compares pointers.
  home->login = std::make_shared<pn::ViewController>();
  actions().openVideoPlayer(std::string(R"({"url": "https://films.animora-cdn.example/v.mp4", "commentUrl": "https://www.animora.example/c"})"));
  auto player = std::dynamic_pointer_cast<VVViewNoControlPlayerViewController>(
      home->navigation->viewControllers().back());
  ASSERT_NE(player, nullptr);
  player->HelfScreenButtonClick();  // nobody is logged in: the prompt is there
  EXPECT_EQ(home->navigation->viewControllers().back(), home->login);
  // Signed in there: home, then the same video again.
  kestrova::shell::KSVArchiverTool::saveToken(std::string("tok-3"), std::string("7"), std::string("小红"));
  kestrova::shell::AccountSignIn::returnHome(home->navigation);
  // Lets the run loop carry out what returning home has scheduled before the top of the stack is
  // read.
  platform::RunLoop::main().advance(1000);
  auto again = std::dynamic_pointer_cast<VVViewNoControlPlayerViewController>(
      home->navigation->viewControllers().back());
  ASSERT_NE(again, nullptr);
  // The test still holds the first player, so a different pointer proves that a new one was made.
  // A depth of 2, the root and the new player, shows that the login screen and the old player are
  // both gone.
  EXPECT_NE(again, player);
  EXPECT_EQ(home->navigation->viewControllers().size(), 2u);
}

// Text that is not JSON does not stop the player from opening: the keys it would have supplied
// read as empty. With no login stored, token is empty too.
TEST_F(QorWindowTest, AMissingKeyIsSentAsTheEmptyTextAndTheEditorGetsTheStoredUser) {
  actions().openAnimoraPlayer(std::string("not json"), pageScreen);
  auto requests = stageRequests();
  ASSERT_EQ(requests.size(), 1u);
  for (const char* key : {"token", "scriptId", "scriptUrl", "commentUrl"})
    EXPECT_EQ(requests[0].get(key).toString(), "") << key;

  KSVArchiverTool::saveToken("t-7", "u-7", "n");
  // The first request and its stage are removed, so requests[0] below belongs to the editor.
  shell->popViewController(shell->stage);
  stageEvents->events.clear();
  actions().openAnimoraEditor(std::string(R"({"scriptId": 12})"), pageScreen);
  requests = stageRequests();
  ASSERT_EQ(requests.size(), 1u);
  // The page passed neither a token nor a user id, so both can come just from the stored login.
  // The numeric scriptId 12 reads as the text "12".
  EXPECT_EQ(requests[0].get("token").toString(), "t-7");
  EXPECT_EQ(requests[0].get("userId").toString(), "u-7");
  EXPECT_EQ(requests[0].get("scriptId").toString(), "12");
}

TEST_F(QorWindowTest, ASecondSubScreenReplacesTheFirstAndClosingTearsDownOnlyIt) {
  actions().closeScreen();  // none opened: nothing happens
  actions().openSubWebScreen(std::string(R"({"url": "https://www.animora.example/mobile/sub?1"})"));
  auto first = actions().OpenScreen;
  actions().openSubWebScreen(std::string(R"({"url": "https://www.animora.example/mobile/sub?2"})"));
  // OpenScreen now refers to the newer screen, while the earlier one stays beneath it on the
  // stack: root, first and second make 3.
  auto second = actions().OpenScreen;
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);
  EXPECT_EQ(second->url(), "https://www.animora.example/mobile/sub?2");
  EXPECT_EQ(home->navigation->viewControllers().size(), 3u);
  actions().closeScreen();
  // Closing leaves OpenScreen empty and does not set it back to the first screen, even though that
  // one is on top again.
  EXPECT_FALSE(actions().OpenScreen);
  EXPECT_EQ(home->navigation->topViewController(), first);
  // The local reference keeps the closed screen alive, so its released views can be inspected.
  EXPECT_FALSE(second->webViewSuperView);
  EXPECT_FALSE(second->MyView);
  EXPECT_TRUE(first->webViewSuperView);
}

TEST_F(QorWindowTest, LogoutByThePageRemovesTheLoginEverywhereItIsKept) {
  KSVArchiverTool::saveToken("t-5", "u-5", "n");
  // Puts the login into the cookie store as well, giving logout a second place to clear besides
  // the saved token.
  KSVTool::sharedManager()->cookiesQorssod("u-5", "n", "t-5");
  const auto cookies = pn::NativeDirs::libraryDirectory() / "Cookies";
  std::filesystem::create_directories(cookies);
  // Two files share the folder so that the test can tell removing the cookie file from emptying
  // the whole directory.
  std::ofstream(cookies / "Cookies.binarycookies") << "x";
  std::ofstream(cookies / "keep.txt") << "x";
  actions().clearToken();
  EXPECT_FALSE(KSVArchiverTool::Token());
  EXPECT_FALSE(std::filesystem::exists(cookies / "Cookies.binarycookies"));
  EXPECT_TRUE(std::filesystem::exists(cookies / "keep.txt"));
  EXPECT_TRUE(pn::CookieStore::shared().cookies().empty());
  EXPECT_EQ(home->logouts, 1);
  actions().clearToken();  // without a login: the home screen still logs out
  EXPECT_EQ(home->logouts, 2);
}

TEST(QorWindowNamesTest, TheTenSupportedNames) {
  for (const char* name : {"showToastText", "openVideoPlayer", "openAnimoraPlayer", "openAnimoraEditor", "setToken",
                           "clearToken", "logout", "openSubWebScreen", "closeScreen", "hasFun"})
    EXPECT_TRUE(qorWindow::isSupported(name)) << name;
  // Names are matched exactly, including case and a trailing space. A page cannot call share by
  // name, although qorWindow has such a method and the tests above call it directly.
  for (const char* name : {"share", "feedback", "", "ShowToastText", "hasFun "})
    EXPECT_FALSE(qorWindow::isSupported(name)) << name;
  // A missing argument and JSON that is not an object both yield a map, so callers can look up
  // keys without checking the type first.
  EXPECT_TRUE(qorWindow::argumentObject(std::nullopt).isMap());
  EXPECT_TRUE(qorWindow::argumentObject(std::string("[1]")).isMap());
  EXPECT_EQ(qorWindow::argumentObject(std::string(R"({"fun":"x"})")).get("fun").toString(), "x");
}

}  // namespace
}  // namespace kestrova::shell
