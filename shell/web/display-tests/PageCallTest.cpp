/*
 * Drives the calls that web pages make to the shell and checks both what the shell does and what
 * the page gets back. A test shows a page of the loopback site, clicks a button or runs page.call,
 * pumps the loop until the effect arrives, and compares the page's list of answers. Effects are
 * read from the stage's received events, the navigation stack, visible texts and the stored login.
 * Where nothing should happen, the test first waits for the call to arrive or for things to
 * settle, since an early look would pass by accident.
 */
#include "shell/web/display-tests/WebPagesFixture.h"
#include "shell/web/KSVOpenScreenViewController.h"
#include "shell/account/KSVArchiverTool.h"
#include "shell/web/VVViewNoControlPlayerViewController.h"

namespace kestrova::shell::testing {
namespace {

class PageCallTest : public WebPagesFixture {
 protected:
  // The requests the stage received, once they arrived (a later turn).
  std::vector<std::pair<std::string, platform::Value>> stageRequests(size_t count) {
    // EXPECT is used because ASSERT cannot return from a function with a result. On a timeout the
    // events received so far are returned, so callers check the size before they index.
    EXPECT_TRUE(pump([&] { return stageEvents.size() >= count; }, 10s));
    std::vector<std::pair<std::string, platform::Value>> out;
    for (auto& [level, code] : stageEvents) out.push_back({level, platform::Value::fromJson(code)});
    return out;
  }
  // Null while another kind of screen is on top, which lets tests poll it until the sub screen
  // opens.
  std::shared_ptr<KSVOpenScreenViewController> subScreen() {
    return std::dynamic_pointer_cast<KSVOpenScreenViewController>(navigation->topViewController());
  }
};

TEST_F(PageCallTest, TheFilmButtonOpensTheStagePlayerAndIsAnsweredOnce) {
  ASSERT_TRUE(showPage(url("/mobile"), "动画广场"));
  click("play");
  auto requests = stageRequests(1);
  // stageRequests waits for at least one event; the exact count here catches a click that was sent
  // twice.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].first, native::InteractiveContext::CALL_START_PLAYER);
  const platform::Value& r = requests[0].second;
  EXPECT_EQ(r.get("scriptId").toString(), tools::CommunitySite::kFilmId);
  EXPECT_EQ(r.get("scriptUrl").toString(), url(tools::CommunitySite::defaultFilmPath()));
  EXPECT_EQ(r.get("commentUrl").toString(), url("/mobile/comment?id=") + tools::CommunitySite::kFilmId);
  EXPECT_EQ(r.get("token").toString(), "");
  EXPECT_EQ(navigation->topViewController(), stage);
  // "openAnimoraPlayer" is one of the ten names, but the argument has no "fun".
  EXPECT_TRUE(pump([&] { return answers(homePage()) == R"([{"result":0}])"; }, 5s)) << answers(homePage());
  // A second answer would come later than the first, so the list is compared again after a pause.
  settle(300ms);
  EXPECT_EQ(answers(homePage()), R"([{"result":0}])");
}

TEST_F(PageCallTest, TheEditButtonSendsTheStoredLogin) {
  // Saved before the page is shown, so the login is there when the click builds its request.
  KSVArchiverTool::saveToken("t-9", "u-42", "小明");
  ASSERT_TRUE(showPage(url("/mobile/discover"), "发现"));
  click("edit");
  auto requests = stageRequests(1);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].first, native::InteractiveContext::CALL_START_EDITOR);
  EXPECT_EQ(requests[0].second.get("token").toString(), "t-9");
  EXPECT_EQ(requests[0].second.get("userId").toString(), "u-42");
  EXPECT_FALSE(requests[0].second.get("commentUrl").isString());
  // The store is shared between tests, and the film button test expects an empty token.
  KSVArchiverTool::removeToken();
}

TEST_F(PageCallTest, AskingWhetherAMethodIsThereIsAnsweredWithOneOrZero) {
  ASSERT_TRUE(showPage(url("/mobile/friends"), "关注"));
  const int before = home->pageCalls;
  script(homePage(), "page.call('hasFun', {fun: 'clearToken'}); 'x'");
  // Waits for the first call to be counted before making the second, so the two answers have a
  // fixed order: 1 for clearToken, then 0 for share.
  ASSERT_TRUE(pump([&] { return home->pageCalls > before; }));
  script(homePage(), "setTimeout(function () { page.call('hasFun', {fun: 'share'}); }, 0); 'x'");
  ASSERT_TRUE(pump([&] { return home->pageCalls > before + 1; }));
  EXPECT_TRUE(pump([&] { return answers(homePage()) == R"([{"result":1},{"result":0}])"; }, 5s))
      << answers(homePage());
  // Asking about clearToken must not run it.
  EXPECT_EQ(homeLink->logouts, 0);
  EXPECT_TRUE(stageEvents.empty());
}

TEST_F(PageCallTest, APageOfAnotherHostIsRefusedAndNotAnswered) {
  // The same server and port under another host name: the page is identical, and the host alone
  // decides the refusal.
  const std::string other = "http://localhost:" + std::to_string(server.port()) + "/mobile";
  ASSERT_TRUE(showPage(other, "动画广场"));
  click("play");
  click("more");
  // Gives both clicks time to take effect before the checks that nothing happened.
  settle();
  EXPECT_EQ(answers(homePage()), "[]");
  EXPECT_TRUE(stageEvents.empty());
  EXPECT_EQ(navigation->topViewController(), home);
  EXPECT_EQ(homePage()->url(), other);  // the "qor" URL itself was never loaded
}

TEST_F(PageCallTest, OnlyPagesWhoseFramesAreAllOfTheSiteMayCall) {
  // A site page holding one frame; the frame's page calls the shell as soon
  // as it is there, and the site page counts the answers.
  const std::string otherHost = "http://localhost:" + std::to_string(server.port());
  // The address the frame opens has three parts: the method, its argument as encoded JSON, and the
  // name of the function that takes the answer. That function lives in the outer page, not in the
  // frame.
  server.route("GET", "/caller", [](const tools::LoopbackServer::Request&) {
    tools::LoopbackServer::Reply reply;
    reply.contentType = "text/html; charset=utf-8";
    reply.body = "<!DOCTYPE html><html><body><script>location.href = 'qor://showToastText/' + "
                 "encodeURIComponent(JSON.stringify({text: 'from a frame'})) + '/answer';</script></body></html>";
    return reply;
  });
  std::string frameHost, frameAttributes;
  // Captures the two strings by reference, so this one route serves a different frame for each
  // case. They must be set before the page is shown.
  server.route("GET", "/framed", [&frameHost, &frameAttributes](const tools::LoopbackServer::Request&) {
    tools::LoopbackServer::Reply reply;
    reply.contentType = "text/html; charset=utf-8";
    reply.body = "<!DOCTYPE html><html><head><title>framed</title><script>var answers = [];"
                 "function answer(r) { answers.push(r); }</script></head><body><iframe " + frameAttributes + " src='" +
                 frameHost + "/caller'></iframe></body></html>";
    return reply;
  });
  struct Case {
    std::string frameHost;
    std::string attributes;
    bool runs;
  };
  const std::vector<Case> cases = {
      {otherHost, "", false},                        // another site's frame inside the site's page
      {otherHost, "sandbox='allow-scripts'", false},  // the same, with an opaque origin
      {server.baseUrl(), "", true},                  // a frame of the site itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frameHost + " " + c.attributes);
    // Clears the toast of the case before, so that its text cannot be mistaken for this case's.
    KSVshowToastText::resetShared();
    frameHost = c.frameHost;
    frameAttributes = c.attributes;
    const int before = home->pageCalls;
    ASSERT_TRUE(showPage(url("/framed"), "framed"));
    // The counter rises for refused calls too. Waiting for it shows that the frame's call reached
    // the shell, so the missing toast below means a refusal and not a slow page.
    ASSERT_TRUE(pump([&] { return home->pageCalls > before; }, 10s));
    auto toastShown = [&] {
      auto texts = driver->visibleTexts();
      return std::find(texts.begin(), texts.end(), "from a frame") != texts.end();
    };
    if (c.runs) {
      EXPECT_TRUE(pump(toastShown, 5s));
      EXPECT_TRUE(pump([&] { return script(homePage(), "JSON.stringify(answers)") == R"([{"result":0}])"; }, 5s));
    } else {
      settle();
      EXPECT_FALSE(toastShown());
      EXPECT_EQ(script(homePage(), "JSON.stringify(answers)"), "[]");  // dropped unanswered
    }
  }
}

TEST_F(PageCallTest, TheSubScreenShowsItsPageWithTheSubTagAndClosesFromIt) {
  ASSERT_TRUE(showPage(url("/mobile"), "动画广场"));
  click("more");
  ASSERT_TRUE(pump([&] { return subScreen() != nullptr; }));
  auto sub = subScreen();
  EXPECT_EQ(qorWindow::sharedQorWindow()->OpenScreen, sub);
  auto subPage = sub->webViewSuperView->ksvWebView;
  ASSERT_TRUE(waitForTitle(subPage, "更多动画"));
  // On a 375 x 667 screen the page starts below a strip of 20 points and takes the remaining 647.
  EXPECT_EQ(subPage->frame(), (pn::Rect{0, 20, 375, 647}));
  EXPECT_TRUE(pump([&] { return !subPage->isHidden(); }, 5s));
  EXPECT_EQ(script(subPage, "page.tag()"), "subweb");
  EXPECT_NE(script(subPage, "navigator.userAgent").find(KSVTool::kSubwebTag), std::string::npos);
  EXPECT_EQ(pn::UserDefaults::standardUserDefaults().objectForKey("WebKitCacheModelPreferenceKey").toNumber(), 0);
  EXPECT_FALSE(pn::UserDefaults::standardUserDefaults().boolForKey("WebKitDiskImageCacheEnabled"));

  // The sub dispatcher opens no further sub screen, but answers.
  const int before = stageEvents.size();
  script(subPage, "page.call('openSubWebScreen', {url: location.href}); 'x'");
  EXPECT_TRUE(pump([&] { return answers(subPage) == R"([{"result":0}])"; }, 5s)) << answers(subPage);
  EXPECT_EQ(subScreen(), sub);
  // Compared with the count before the call, so the stage must not have been sent anything either.
  EXPECT_EQ(int(stageEvents.size()), before);

  script(subPage, "document.getElementById('close').click(); 'x'");
  ASSERT_TRUE(pump([&] { return navigation->topViewController() == home; }));
  // Closing from the page has to release everything: the shared window's reference to the screen,
  // the web view's container and the screen's own view.
  EXPECT_FALSE(qorWindow::sharedQorWindow()->OpenScreen);
  EXPECT_FALSE(sub->webViewSuperView);
  EXPECT_FALSE(sub->MyView);
  // The tag leaves the stored user agent in a later turn than the pop, so this is polled.
  EXPECT_TRUE(pump([&] { return pn::UserDefaults::standardUserDefaults().stringForKey("UserAgent")->find(
                                    KSVTool::kSubwebTag) == std::string::npos; }));
}

TEST_F(PageCallTest, TheMainDispatcherDoesNotCloseAndTheProfileLogsOut) {
  KSVArchiverTool::saveToken("t-9", "u-42", "小明");
  // The cookies have to be set before the page is requested, because the greeting checked below
  // depends on them.
  KSVTool::sharedManager()->cookiesQorssod("u-42", "小明", "t-9");
  ASSERT_TRUE(showPage(url("/mobile/profile"), "我的"));
  // The login cookies reached the site (plain http on loopback): it greets the user.
  EXPECT_EQ(script(homePage(), "document.getElementById('empty').textContent"), "小明，你还没有保存过作品");
  script(homePage(), "page.call('closeScreen', {}); 'x'");
  // The main dispatcher answers closeScreen with 0; the logout click that follows needs the page
  // still there.
  EXPECT_TRUE(pump([&] { return answers(homePage()) == R"([{"result":0}])"; }, 5s));
  click("logout");
  EXPECT_TRUE(pump([&] { return homeLink->logouts == 1; }));
  // Checked without another wait, so the token and the cookies must be gone by the time the logout
  // is counted.
  EXPECT_FALSE(KSVArchiverTool::Token());
  EXPECT_TRUE(pn::CookieStore::shared().cookies().empty());
}

TEST_F(PageCallTest, AToastFromThePageShowsOverIt) {
  ASSERT_TRUE(showPage(url("/mobile"), "动画广场"));
  const int before = home->pageCalls;
  script(homePage(), "page.call('showToastText', {text: 'hi'}); 'x'");
  // Splits a failure in two: this wait fails when the call never arrives, the next when it arrives
  // but no toast shows.
  ASSERT_TRUE(pump([&] { return home->pageCalls > before; }));
  EXPECT_TRUE(pump([&] {
    auto texts = driver->visibleTexts();
    return std::find(texts.begin(), texts.end(), "hi") != texts.end();
  }));
}

}  // namespace
}  // namespace kestrova::shell::testing

namespace kestrova::shell::testing {
namespace {

// Adds nothing to the fixture; it gives the video test a suite name of its own, which can be
// filtered separately.
class VideoPageCallTest : public WebPagesFixture {};

// The foreign address goes first: it is answered with 0 but leaves the home screen on top. The
// site's own video must then put the native player there, and the cast gives null if some other
// screen was opened.
TEST_F(VideoPageCallTest, TheVideoButtonOpensTheNativePlayerForVideosOfTheServiceHostsOnly) {
  ASSERT_TRUE(showPage(url("/mobile"), "动画广场"));
  const int before = home->pageCalls;
  script(homePage(), "page.call('openVideoPlayer', {url: 'https://evil.example/v.mp4', title: 'x'}); 'x'");
  ASSERT_TRUE(pump([&] { return home->pageCalls > before; }));
  EXPECT_TRUE(pump([&] { return answers(homePage()) == R"([{"result":0}])"; }, 5s));
  EXPECT_EQ(navigation->topViewController(), home);

  click("video");  // a video of the site itself
  ASSERT_TRUE(pump([&] { return navigation->topViewController() != home; }));
  auto player = std::dynamic_pointer_cast<VVViewNoControlPlayerViewController>(navigation->topViewController());
  ASSERT_TRUE(player);
}

}  // namespace
}  // namespace kestrova::shell::testing
