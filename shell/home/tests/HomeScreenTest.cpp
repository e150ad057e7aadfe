/*
 * Drives the home screen through taps, page-load callbacks, token checks against a loopback
 * server, sign-in, logout and rendered pictures. Most tests store a login if they need one, call
 * showHome(), then act through `driver` or on `home` directly. Results are read from the
 * navigation stack, webViewDict() with its tab containers, and stageEvents, which holds what the
 * editor was asked. Login record, cookies and settings are reached through shared objects, so
 * several looping tests begin a round with startWorld() and set their state up after it. Calls to
 * advance() between gestures let queued work and screen changes finish before the next check.
 */
#include <gtest/gtest.h>

#include "platform/native/NetworkStatus.h"
#include "platform/native/UserDefaults.h"
#include "shell/account/AccountSignIn.h"
#include "shell/account/KSVArchiverTool.h"
#include "shell/home/HomePageActions.h"
#include "platform/native/MemoryWarning.h"
#include "platform/native/URLCache.h"
#include "platform/sdk/ServiceSettings.h"
#include "shell/home/tests/HomeScreenFixture.h"
#include "shell/share/ANEUtil.h"
#include "shell/share/KSVQiniuProgressView.h"
#include "tools/server/ShareService.h"
#include "shell/web/qorWindow.h"

namespace {

using home_test::HomeScreenTest;
using kestrova::shell::KSVArchiverTool;
using kestrova::shell::KSVHomeViewController;
using platform::native::NetworkStatus;
using platform::native::NetworkType;
using platform::native::Rect;

TEST_F(HomeScreenTest, StartUpWithoutLogin) {
  showHome();
  EXPECT_EQ(server.countRequests("/sso-api/check-token-id"), 0u) << "no token, no check";
  EXPECT_TRUE(platform::native::CookieStore::shared().cookies().empty()) << "no token, no cookies";
  EXPECT_EQ(home->Mytag(), 0);
  ASSERT_EQ(home->webViewDict().size(), 1u);
  auto first = container(0);
  ASSERT_TRUE(first);
  // The key is the container's tag written as text. A tab's container is tagged 20000 plus its
  // zero-based index, and its page view gets 40000 plus that index once a load is started, so
  // index 2 gives 20002 and 40002.
  EXPECT_EQ(home->webViewDict().begin()->first, "20000");
  EXPECT_EQ(first->tag(), 20000);
  // 618 is the 667-point screen height less the 49-point tab bar, so the page ends where the bar
  // begins.
  EXPECT_EQ(first->frame(), (Rect{0, 0, 375, 618}));
  EXPECT_EQ(first->ksvWebView->tag(), 40000) << "the first tab's page was loaded";
  EXPECT_FALSE(first->statusBarBackgoundView->isHidden());
  ASSERT_TRUE(home->navigation());
  EXPECT_FALSE(home->navigation()->isHidden()) << "the logo bar shows on the first tab";
  EXPECT_TRUE(home->tabbar()->isDescendantOf(*home->view()));
  const auto& subviews = home->view()->subviews();
  // Later subviews are drawn over earlier ones, so comparing positions in the list compares
  // stacking: the button's iterator must lie after the first container's.
  auto at = [&](const platform::native::ViewRef& v) { return std::find(subviews.begin(), subviews.end(), v); };
  EXPECT_GT(at(home->tabbar()->imgaeView()), at(first)) << "the create button stays above the pages";
  EXPECT_TRUE(navigation->isNavigationBarHidden());
  EXPECT_EQ(home->view()->backgroundColor(), platform::native::Color::white());
}

TEST_F(HomeScreenTest, LoginNeedingTabsAndTheCreateButtonAskForTheLoginScreen) {
  showHome();
  struct Case {
    const char* what;
    std::function<void()> act;
  };
  // Items are counted from 1 here while Mytag() counts from 0. Items 2 and 4 need a login; items 1
  // and 3 do not and are therefore absent.
  const Case cases[] = {
      {"tap on item 2", [&] { driver->tap(itemCentre(2)); }},
      {"tap on item 4", [&] { driver->tap(itemCentre(4)); }},
      {"double tap on item 2", [&] { driver->doubleTap(itemCentre(2)); }},
      {"create button", [&] { driver->tap(home->tabbar()->imgaeView()->frameInWindow().center()); }},
  };
  for (const auto& c : cases) {
    // The pause keeps this round's tap from being joined with the previous one into a double tap.
    // The pause after the action lets the login screen arrive before topTitle() is read.
    advance(1000);
    c.act();
    advance(1000);
    EXPECT_EQ(topTitle(), "login") << c.what;
    EXPECT_EQ(home->Mytag(), 0) << c.what;
    EXPECT_EQ(home->webViewDict().size(), 1u) << c.what;
    // Takes the login screen off again; otherwise the next round's tap would land on it and not on
    // the tab bar.
    navigation->popToRootViewController(false);
    advance(1000);
  }
  EXPECT_TRUE(stageEvents.empty()) << "the editor is not asked without a login";
}

TEST_F(HomeScreenTest, SwitchingTabsMakesContainersOnceAndKeepsThem) {
  login();
  showHome();
  driver->tap(itemCentre(3));
  // Item 3 is index 2, hence the expected tags 20002 and 40002 below.
  EXPECT_EQ(home->Mytag(), 2);
  auto third = container(2);
  ASSERT_TRUE(third);
  EXPECT_EQ(third->tag(), 20002);
  EXPECT_EQ(third->ksvWebView->tag(), 40002);
  EXPECT_TRUE(container(0)->isHidden()) << "the other tabs are hidden, not dropped";
  EXPECT_TRUE(home->navigation()->isHidden()) << "the logo bar is the first tab's";
  advance(1000);
  driver->tap(itemCentre(4));
  ASSERT_TRUE(container(3));
  EXPECT_EQ(container(3)->tag(), 20003);
  EXPECT_EQ(home->webViewDict().count("20003"), 1u);
  EXPECT_EQ(container(3)->ksvWebView->tag(), 40003);
  advance(1000);
  driver->tap(itemCentre(3));
  // This compares pointers, so a rebuilt container with the same tag would fail. It must be the
  // very object made by the first tap on item 3.
  EXPECT_EQ(container(2), third) << "kept";
  EXPECT_FALSE(third->isHidden());
  advance(1000);
  driver->tap(itemCentre(1));
  EXPECT_FALSE(home->navigation()->isHidden());
  // Items 1, 3 and 4 were opened. Item 2 was not, and containers are made on first selection, so
  // there are three and not four.
  EXPECT_EQ(home->webViewDict().size(), 3u);
}

TEST_F(HomeScreenTest, OfflineTabsShowTheNoNetworkViewAndRetryWhenAsked) {
  // Forced before showHome(), because the first tab tries to load as part of coming up.
  NetworkStatus::setForced(NetworkType::NotReachable);
  showHome();
  auto first = container(0);
  ASSERT_TRUE(first);
  EXPECT_FALSE(first->noNetWorkView->isHidden());
  EXPECT_TRUE(first->ksvWebView->isHidden());
  // The page view's tag doubles as the record of a started load: it stays 0 until then and becomes
  // 40000 for the first tab.
  EXPECT_EQ(first->ksvWebView->tag(), 0) << "no load was started";
  EXPECT_TRUE(toastShows(KSVHomeViewController::kNoNetworkText));
  // Separates the two toasts. A start-up toast still on screen would satisfy the next toastShows()
  // without noNetWorkButton() having done anything.
  advance(5000);
  home->noNetWorkButton();  // still offline
  EXPECT_TRUE(toastShows(KSVHomeViewController::kNoNetworkText));
  EXPECT_EQ(first->ksvWebView->tag(), 0);
  advance(5000);
  NetworkStatus::setForced(NetworkType::Wifi);
  // The reload is expected from selecting the tab, so the test leaves the first tab for the third
  // and comes back after the network is there again.
  driver->tap(itemCentre(3));
  advance(1000);
  driver->tap(itemCentre(1));
  EXPECT_EQ(first->ksvWebView->tag(), 40000) << "selected again once online, it loads";
}

TEST_F(HomeScreenTest, PageLifeCycleMarksAndShows) {
  login();
  showHome();
  auto first = container(0);
  auto& web = *first->ksvWebView;
  // The page callbacks are called by hand from here on, so the order of start, finish and failure
  // is fixed and does not depend on a real load.
  home->webViewDidStartLoad(web);
  EXPECT_TRUE(first->ksvWebView->isLoadingDontLoad);
  // Sets the state a running load leaves, with the loading view up and the no-network view away,
  // so the checks below show what finishing changes.
  first->noNetWorkView->setHidden(true);
  first->loadingView->setHidden(false);
  home->webViewDidFinishLoad(web);
  EXPECT_FALSE(first->ksvWebView->isLoadingDontLoad);
  EXPECT_EQ(platform::native::UserDefaults::standardUserDefaults().objectForKey("WebKitCacheModelPreferenceKey").toInt32(),
            0);
  EXPECT_TRUE(first->ksvWebView->isHidden()) << "shown on the next turn";
  // Finishing a load queues the showing of the page instead of doing it at once. Running one turn
  // carries it out, which is why the page is hidden just before this line and visible just after.
  advance(0);
  EXPECT_FALSE(first->ksvWebView->isHidden());
  EXPECT_TRUE(first->loadingView->isHidden());

  struct Case {
    int code;
    bool noNetwork;
  };
  // Codes -999, 101 and 102 leave the page as it was; -1004 and 0 swap it for the no-network view.
  for (const Case c : {Case{-999, false}, Case{101, false}, Case{102, false}, Case{-1004, true}, Case{0, true}}) {
    // Both views are put back each round. Without this the swap made for -1004 would still be in
    // place for code 0, and that case would pass whatever the handler did.
    first->ksvWebView->setHidden(false);
    first->noNetWorkView->setHidden(true);
    home->didFailLoadWithError(web, {c.code, "", "failed"});
    EXPECT_EQ(!first->noNetWorkView->isHidden(), c.noNetwork) << c.code;
    EXPECT_EQ(first->ksvWebView->isHidden(), c.noNetwork) << c.code;
  }
}

TEST_F(HomeScreenTest, TokenCheckRemovesTheLoginOnlyWhenTheServiceSaysItIsGone) {
  struct Case {
    const char* reply;
    bool kept;
  };
  // The login goes when the reply is an object with errorCode 1, whatever `result` holds or even
  // if it is absent. A missing errorCode, errorCode 0, an array, text that is not JSON and an
  // empty body keep it, so a garbled reply cannot sign the user out.
  const Case cases[] = {
      {R"({"result":false})", true},
      {R"({"errorCode":0,"result":{"id":5}})", true},
      {R"({"errorCode":1,"result":false})", false},
      {R"({"errorCode":1})", false},
      {R"({"errorCode":1,"result":null})", false},
      {R"({"errorCode":1,"result":[1]})", false},
      {R"({"errorCode":1,"result":"x"})", false},
      {R"([1,2])", true},
      {R"(not json)", true},
      {R"()", true},
  };
  for (const auto& c : cases) {
    // The new world comes first, so that the addresses, the reply and the login set below belong
    // to it and nothing from the previous round decides the outcome.
    startWorld(home_test::kPhone);
    auto& settings = kestrova::shell::HomeSettings::shared();
    settings.siteBaseAddress = server.baseUrl();
    settings.accountServiceBaseAddress = server.baseUrl();
    setTokenReply(c.reply);
    // The token holds '&' and '=' on purpose. Sent unescaped, "tok&x=1" would split into a token
    // "tok" and a second parameter x.
    login("tok&x=1", "42", "小明");
    // Clears what was logged so far, so the count of exactly one request covers this round's
    // showHome().
    server.clearRequests();
    showHome();
    // The check is answered after showHome() returns. Reading the token without waiting would find
    // it still stored in the cases that should lose it.
    waitForTokenCheck();
    EXPECT_EQ(KSVArchiverTool::Token() != nullptr, c.kept) << c.reply;
    auto requests = server.requests();
    ASSERT_EQ(server.countRequests("/sso-api/check-token-id"), 1u) << c.reply;
    for (const auto& r : requests)
      if (r.path == "/sso-api/check-token-id") {
        // '&' must arrive as %26 and '=' as %3D, which keeps the whole token inside tokenId.
        EXPECT_EQ(r.query, "json=1&tokenId=tok%26x%3D1") << c.reply;
      }
    home.reset();
    navigation.reset();
  }
}

TEST_F(HomeScreenTest, TokenCheckThatFailsKeepsTheLogin) {
  // The fault is set on the path prefix, which takes in /sso-api/check-token-id. The service
  // answers here, but with an error.
  server.setFault("/sso-api", tools::LoopbackServer::Fault::ServerError);
  login();
  showHome();
  waitForTokenCheck();
  EXPECT_TRUE(KSVArchiverTool::Token());
  server.stop();  // no service at all
  startWorld(home_test::kPhone);
  // Second kind of failure: nothing answers at this address, so there is no reply at all. Both
  // kinds must leave the login stored.
  kestrova::shell::HomeSettings::shared().accountServiceBaseAddress = "http://127.0.0.1:1";
  login();
  showHome();
  waitForTokenCheck();
  EXPECT_TRUE(KSVArchiverTool::Token());
}

TEST_F(HomeScreenTest, LoginCookiesOnlyWithAFullRecord) {
  struct Case {
    std::optional<std::string> userId, nick;
    bool cookies;
  };
  // The token is present in all three rounds; the user id or the nickname is left out in the last
  // two. Either gap is enough to hold the cookies back.
  const Case cases[] = {{"42", "小明", true}, {std::nullopt, "小明", false}, {"42", std::nullopt, false}};
  for (const auto& c : cases) {
    startWorld(home_test::kPhone);
    kestrova::shell::HomeSettings::shared().accountServiceBaseAddress = server.baseUrl();
    server.clearRequests();
    // saveToken() is called directly because it takes optional values, which lets a round store a
    // record without an id or a nickname.
    KSVArchiverTool::saveToken(std::string("tok-1"), c.userId, c.nick);
    showHome();
    EXPECT_EQ(!platform::native::CookieStore::shared().cookies().empty(), c.cookies) << c.userId.value_or("-");
    waitForTokenCheck();
    // The check needs no more than the token, so it runs even in the rounds that set no cookies.
    EXPECT_EQ(server.countRequests("/sso-api/check-token-id"), 1u);
    home.reset();
    navigation.reset();
  }
}

TEST_F(HomeScreenTest, CreateButtonStartsTheEditorWithExactlyThreeMembers) {
  struct Case {
    std::optional<std::string> userId;
    std::string expected;
  };
  const Case cases[] = {{"42", "42"}, {std::nullopt, ""}};
  for (const auto& c : cases) {
    startWorld(home_test::kPhone);
    // Installed after startWorld() and before the tap: the create button pushes this controller,
    // and the test then finds it on top of the home stack.
    kestrova::native::InteractiveContext::sharedManager().airViewController = stage;
    KSVArchiverTool::saveToken(std::string("tok-1"), c.userId, std::string("小明"));
    stageEvents.clear();
    showHome();
    driver->tap(home->tabbar()->imgaeView()->frameInWindow().center());
    EXPECT_EQ(navigation->topViewController(), stage) << "the stage is pushed on the home stack";
    // The push is visible straight after the tap, while the event is read after one more turn of
    // the loop.
    advance(0);
    ASSERT_EQ(stageEvents.size(), 1u);
    // An event is the call's name, a bar and then a JSON object. Finding the prefix at position 0
    // is a starts-with test, and what follows it is parsed below.
    const std::string prefix = "callStartAnimoraEditorActivity|";
    ASSERT_EQ(stageEvents[0].rfind(prefix, 0), 0u);
    auto request = platform::Value::fromJson(stageEvents[0].substr(prefix.size()));
    // Compares the complete list of keys, so an added member fails as surely as a missing one.
    EXPECT_EQ(request.keys(), (std::vector<std::string>{"isCreate", "token", "userId"}));
    EXPECT_EQ(request.get("isCreate").toString(), "true");
    EXPECT_EQ(request.get("token").toString(), "tok-1");
    // A login without a user id sends an empty string; the member is neither dropped nor sent as
    // null, which the isString() check confirms.
    EXPECT_EQ(request.get("userId").toString(), c.expected);
    EXPECT_TRUE(request.get("userId").isString());
    navigation->popToRootViewController(false);
    home.reset();
    navigation.reset();
  }
}

TEST_F(HomeScreenTest, SigningInFromTheCreateButtonGoesOnToTheEditorAndLeavingTheLoginForgetsIt) {
  using kestrova::shell::AccountSignIn;
  showHome();
  // Pauses on both sides: the first keeps successive taps apart, the second lets the login screen
  // or the stage arrive before the caller looks.
  auto create = [&] {
    advance(1000);
    driver->tap(home->tabbar()->imgaeView()->frameInWindow().center());
    advance(1000);
  };
  // Left without signing in: a later sign-in from elsewhere stays home.
  create();
  ASSERT_EQ(topTitle(), "login");
  // Leaving through popHome() must drop the remembered wish to create. If it were kept, the
  // returnHome() below would open the editor for a sign-in that had nothing to do with it.
  AccountSignIn::popHome(navigation);
  advance(1000);
  KSVArchiverTool::saveToken(std::string("tok-0"), std::string("7"), std::string("小红"));
  AccountSignIn::returnHome(navigation);
  advance(1000);
  EXPECT_EQ(navigation->topViewController(), home);
  EXPECT_TRUE(stageEvents.empty());
  // Without a login again, so the second create() brings the login screen instead of going
  // straight to the editor.
  KSVArchiverTool::removeToken();

  // Signed in: home, then on to the editor with the new login.
  create();
  ASSERT_EQ(topTitle(), "login");
  EXPECT_TRUE(stageEvents.empty());
  KSVArchiverTool::saveToken(std::string("tok-2"), std::string("7"), std::string("小红"));
  AccountSignIn::returnHome(navigation);
  advance(1000);
  EXPECT_EQ(navigation->topViewController(), stage) << "the stage is pushed on the home stack";
  ASSERT_EQ(stageEvents.size(), 1u);
  const std::string prefix = "callStartAnimoraEditorActivity|";
  ASSERT_EQ(stageEvents[0].rfind(prefix, 0), 0u);
  auto request = platform::Value::fromJson(stageEvents[0].substr(prefix.size()));
  // "tok-2" was stored after the button was tapped, so the request has to be built when the editor
  // starts, not when the login screen was brought up.
  EXPECT_EQ(request.get("token").toString(), "tok-2");
  EXPECT_EQ(request.get("isCreate").toString(), "true");
  // It ran once.
  navigation->popToRootViewController(false);
  advance(1000);
  // A token is still stored here, so a wish that had survived its first run would start the editor
  // again and make the count 2.
  AccountSignIn::returnHome(navigation);
  advance(1000);
  EXPECT_EQ(stageEvents.size(), 1u);
}

// A tab that needs a login is where the user was going: signing in from the
// login screen it brought goes on to that tab, selected, its page made;
// leaving the login screen without signing in stays where home was.
TEST_F(HomeScreenTest, SigningInFromALoginNeedingTabGoesOnToThatTab) {
  using kestrova::shell::AccountSignIn;
  showHome();
  // `item` counts from 1, so the tab expected after signing in is `item - 1`: item 4 opens index
  // 3, item 2 opens index 1.
  struct Case {
    const char* what;
    int item;
    bool twice;
  };
  const Case cases[] = {{"tap on item 4", 4, false}, {"double tap on item 2", 2, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    KSVArchiverTool::removeToken();
    navigation->popToRootViewController(false);
    advance(1000);
    // Restores the first tab for the next round. The bar's highlight and the shown page are set
    // separately, and they count differently: 1 for the bar and 0 for home name the same tab.
    home->tabbar()->selectItemWithIndex(1);
    home->tag(0);
    // Left without signing in first: nothing is kept for a later sign-in.
    driver->tap(itemCentre(c.item));
    advance(1000);
    ASSERT_EQ(topTitle(), "login");
    AccountSignIn::popHome(navigation);
    advance(1000);
    KSVArchiverTool::saveToken(std::string("tok-0"), std::string("7"), std::string("小红"));
    AccountSignIn::returnHome(navigation);
    advance(1000);
    // The sign-in that followed popHome() must not move home. Had the tab been remembered, Mytag()
    // would now be 3 in the first round.
    EXPECT_EQ(home->Mytag(), 0);
    KSVArchiverTool::removeToken();

    advance(1000);
    // A double tap is two taps, so this round also shows that the second one does not spoil the
    // tab remembered by the first.
    if (c.twice) driver->doubleTap(itemCentre(c.item));
    else driver->tap(itemCentre(c.item));
    advance(1000);
    ASSERT_EQ(topTitle(), "login");
    EXPECT_EQ(home->Mytag(), 0) << "the tab does not open before the sign-in";
    KSVArchiverTool::saveToken(std::string("tok-1"), std::string("7"), std::string("小红"));
    AccountSignIn::returnHome(navigation);
    advance(1000);
    EXPECT_EQ(navigation->topViewController(), home);
    EXPECT_EQ(home->Mytag(), c.item - 1) << "home shows the tab the user was going to";
    auto shown = container(c.item - 1);
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->isHidden());
  }
  EXPECT_TRUE(stageEvents.empty());
}

TEST_F(HomeScreenTest, LogoutEmptiesTheTabsAndOpensTheFirstAgain) {
  login();
  showHome();
  driver->tap(itemCentre(3));
  advance(1000);
  driver->tap(itemCentre(2));
  ASSERT_EQ(home->webViewDict().size(), 3u);
  // Holding the old containers keeps them alive after home lets go of them. Their superview can
  // then still be read, and a new container cannot take the old address and defeat the pointer
  // comparison below.
  auto oldFirst = container(0);
  auto oldSecond = container(1);
  home->logout();
  EXPECT_FALSE(oldSecond->superview()) << "the containers go";
  EXPECT_FALSE(oldFirst->superview());
  // Three containers become one: the old ones are dropped and the first tab is made afresh.
  ASSERT_EQ(home->webViewDict().size(), 1u);
  EXPECT_NE(container(0), oldFirst) << "a new first tab";
  EXPECT_EQ(home->Mytag(), 0);
  EXPECT_FALSE(home->navigation()->isHidden());
  EXPECT_EQ(container(0)->ksvWebView->tag(), 40000);
  EXPECT_TRUE(KSVArchiverTool::Token()) << "logout itself leaves the record to its caller";
}

TEST_F(HomeScreenTest, OneHomeForTheProcess) {
  showHome();
  EXPECT_EQ(KSVHomeViewController::sharedHomeViewController(), home);
  auto loaded = home->view();
  // Home is already the root, so this pop must change nothing; a view built a second time would be
  // a different pointer.
  navigation->popToRootViewController(false);
  EXPECT_EQ(home->view(), loaded) << "the view loads once";
  EXPECT_EQ(home->webViewDict().size(), 1u);
}

}  // namespace

namespace {

class HomePictureTest : public home_test::HomeScreenTest,
                        public ::testing::WithParamInterface<home_test::Profile> {};

// Headless, a page view draws as the painter draws web areas and its load
// fails at once: the first tab shows its no-network view. Then the page is
// reported loaded as a load that succeeds goes (no-network view hidden when
// it starts, the page shown when it finished): the first tab shows its page.
TEST_P(HomePictureTest, FirstTabWithTheTabBar) {
  const auto profile = GetParam();
  // Starts again with the profile under test before any settings are made, since the pictures
  // depend on its screen size.
  startWorld(profile);
  kestrova::shell::HomeSettings::shared().siteBaseAddress = server.baseUrl();
  showHome();
  advance(1000);
  expectPicture(std::string("home-failed-") + profile.name + ".png");
  auto& web = *container(0)->ksvWebView;
  container(0)->noNetWorkView->setHidden(true);
  home->webViewDidStartLoad(web);
  home->webViewDidFinishLoad(web);
  advance(1000);
  expectPicture(std::string("home-") + profile.name + ".png");
}

// The profile's name becomes the test's suffix. GoogleTest needs these to be unique and made of
// letters, digits or underscores, which applies to any profile added here.
INSTANTIATE_TEST_SUITE_P(Profiles, HomePictureTest, ::testing::Values(home_test::kPhone, home_test::kPlus),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The community pages reach the home screen through its page actions.
using home_test::HomeScreenTest;

TEST_F(HomeScreenTest, PageActionsReachTheHomeScreen) {
  auto actions = std::make_shared<kestrova::shell::HomePageActions>();
  // qorWindow passes page requests on to its host, so the host has to be set before clearToken()
  // can reach the home screen.
  kestrova::shell::qorWindow::sharedQorWindow()->setHost(actions);
  login();
  showHome();
  // Lets the check begun by showHome() finish, so it is no longer running when clearToken()
  // removes the login.
  waitForTokenCheck();
  EXPECT_EQ(actions->homeNavigationController(), navigation);
  ASSERT_TRUE(actions->makeLoginScreen());
  EXPECT_EQ(actions->makeLoginScreen()->title(), "login");
  driver->tap(itemCentre(3));
  ASSERT_EQ(home->webViewDict().size(), 2u);
  // Unlike home->logout() alone, which leaves the stored record to its caller, this path removes
  // the token and empties the tabs.
  kestrova::shell::qorWindow::sharedQorWindow()->clearToken();  // the profile page's logout
  EXPECT_FALSE(kestrova::shell::KSVArchiverTool::Token());
  EXPECT_EQ(home->webViewDict().size(), 1u) << "the tabs were emptied";
  EXPECT_EQ(home->Mytag(), 0);
  // The qorWindow object is shared, so the host is taken off again and later tests do not inherit
  // these actions.
  kestrova::shell::qorWindow::sharedQorWindow()->setHost(nullptr);
}

}  // namespace

namespace {

// Looks at direct children and not deeper, which is where a strip lying over the home screen would
// be found.
bool stripOn(const platform::native::View& view) {
  for (const auto& v : view.subviews())
    if (std::dynamic_pointer_cast<kestrova::shell::KSVQiniuProgressView>(v)) return true;
  return false;
}

TEST_F(HomeScreenTest, AShareThatCannotStartLeavesNoUploadStripForTabsOpenedLater) {
  // A server of its own for the share service, apart from the fixture's `server`. The shared
  // service settings must point at it before the share begins.
  tools::LoopbackServer shareServer;
  tools::ShareService share{shareServer};
  share.setToken("tok-1");
  share.addFilm("880001", {});  // not on the site yet: the share wants an upload
  shareServer.start();
  platform::sdk::ServiceSettings settings;
  settings.communityBaseUrl = share.siteBaseUrl();
  settings.uploadUrl = share.uploadUrl();
  platform::sdk::ServiceSettings::setShared(settings);
  login();
  showHome();
  // No exported video: the upload cannot start and the strip goes.
  auto flow = kestrova::shell::ANEUtil::share("880001", "tok-1", (root / "none.mp4").string(), home);
  // The share moves on while the main loop runs, so the loop is turned until the flow has ended,
  // with a limit that fails the test instead of hanging it.
  ASSERT_TRUE(platform::RunLoop::main().runUntil(
      [&] { return flow->state() == kestrova::shell::ANEUtil::State::Ended; }, 20000));
  advance(1000);
  ASSERT_FALSE(stripOn(*home->view()));
  // The alert is answered first, because while it is up it stands between the tap below and the
  // tab bar.
  ASSERT_TRUE(driver->answerAlert("关闭"));
  advance(1000);
  // The third tab has not been opened yet, so this tap makes a new container and adds it to home's
  // view, the moment at which a leftover strip could show again.
  driver->tap(itemCentre(3));
  advance(1000);
  EXPECT_TRUE(container(2)) << "the third tab opened";
  EXPECT_FALSE(stripOn(*home->view())) << "the ended share's strip does not come back";
  EXPECT_EQ(driver->findByText("正在上传中..."), nullptr);
  shareServer.stop();
}

}  // namespace

namespace {

TEST_F(HomeScreenTest, AMemoryWarningEmptiesTheUrlCacheAndKeepsTheTabs) {
  showHome();
  auto first = container(0);
  ASSERT_TRUE(first);
  // emptied() is a running count on a shared cache, so the test compares with the value before the
  // warning and does not assume it starts at 0.
  const int before = platform::native::URLCache::sharedURLCache().emptied();
  platform::native::MemoryWarning::post();
  advance(0);
  EXPECT_GT(platform::native::URLCache::sharedURLCache().emptied(), before);
  // The same pointer as before, so the warning neither dropped nor rebuilt the open tab.
  EXPECT_EQ(container(0), first);
  EXPECT_EQ(home->webViewDict().size(), 1u);
}

}  // namespace
