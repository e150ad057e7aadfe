/*
 * Tests signing in through WeChat against a local account service, from the tap on the login
 * screen to the stored token and the cookies. A tap sends a request with a fresh state to the SDK;
 * the answer comes back as a URL that passes the application delegate's hook to KSVWeChatSignIn,
 * which compares the state and exchanges the code with the service. The service's reply then leads
 * to the home screen, to an alert or to the nickname screen. The second fixture opens that
 * nickname screen directly, without a sign-in before it. Results arrive through the run loop, so
 * the tests wait with until() before they check them.
 */
#include <gtest/gtest.h>

#include "bridge/native/ANEAppDelegate.h"
#include "shell/account/AccountRequest.h"
#include "shell/account/KSVLoginViewController.h"
#include "shell/account/KSVWeChatRegistViewController.h"
#include "shell/account/KSVWeChatSignIn.h"
#include "shell/account/tests/AccountFixture.h"

using namespace kestrova::shell;
using kestrova::native::ANEAppDelegate;

namespace {

class WeChatSignInTest : public AccountFixture {
 protected:
  void SetUp() override {
    AccountFixture::SetUp();
    auto& sdk = platform::sdk::WeChatLogin::shared();
    AccountSettings::install(AccountSettings::current());
    sdk.setInstalled(true);
    // The application's URL handler: the delegate hooks, with a runtime that answers nothing.
    sdk.setURLOpener(platform::callable_fn<void(const std::string&)>(
        owner.get(), [](const std::string& url) { ANEAppDelegate::hookedApplicationOpenURL(url, nullptr); }));
    // The answer handler is the one service filled in here; it is what carries a URL from the
    // delegate's hook to the sign-in object.
    ANEAppDelegate::Services services;
    services.weChatAnswer = KSVWeChatSignIn::answerHandler();
    ANEAppDelegate::setServices(services);
    login = KSVLoginViewController::shardManager();
    push(login);
  }
  // With code "wc1" and state "abc" this gives kAppId followed by "://oauth?code=wc1&state=abc".
  // Neither value is escaped, so both have to be plain URL text.
  std::string answer(const std::string& code, const std::string& state) {
    return std::string(kAppId) + "://oauth?code=" + code + "&state=" + state;
  }
  // Leaves a sign-in pending, with its state ready for the test to build an answer from.
  // ASSERT_TRUE compiles only in a function that returns void, so callers fetch the state from
  // login themselves.
  void startSignIn() {
    platform::sdk::WeChatLogin::shared().setAnswerCode("");  // the test answers itself
    driver->tap(*login->weChatButton());
    ASSERT_TRUE(login->weChatState());
  }
  // Gives null while a screen of another type is on top, which lets until() poll it during a
  // transition.
  template <class T>
  std::shared_ptr<T> top() {
    return std::dynamic_pointer_cast<T>(navigation->topViewController());
  }
  std::shared_ptr<KSVLoginViewController> login;
};

// Here the SDK answers by itself with "wc1", so the URL takes the full way through the opener and
// the delegate's hook, without the test building it.
TEST_F(WeChatSignInTest, AnAnswerWithTheRightStateSignsInThroughTheHooks) {
  std::string token = accounts.addUser("13912345678", "ann", "secret1");
  accounts.addWeChatCode("wc1", "13912345678", "");
  platform::sdk::WeChatLogin::shared().setAnswerCode("wc1");
  driver->tap(*login->weChatButton());
  const auto& requests = platform::sdk::WeChatLogin::shared().requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].scope, "snsapi_userinfo");
  EXPECT_GE(requests[0].state.size(), 16u);
  ASSERT_TRUE(until([&] { return navigation->topViewController() == home; }));
  settle();
  EXPECT_TRUE(driver->findByText("登录成功"));
  // The local string named token hides the fixture's method, hence the this-> here.
  ASSERT_TRUE(this->token());
  EXPECT_EQ(this->token()->tokenId, token);
  ASSERT_EQ(cookies.size(), 1u);
  auto sent = accounts.received("connect/wechat");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].fields["code"], "wc1");
  EXPECT_FALSE(sent[0].fields["deviceId"].empty());
  // The state is dropped once it has been used, so a further answer has nothing to match.
  EXPECT_FALSE(login->weChatState());
}

TEST_F(WeChatSignInTest, AWrongStateIsIgnoredAndAnAnswerCountsOnce) {
  accounts.addUser("13912345678", "ann", "secret1");
  accounts.addWeChatCode("wc1", "13912345678", "");
  startSignIn();
  const std::string state = *login->weChatState();
  struct Case {
    std::string url;
    bool taken;
  };
  // Each URL differs from a good answer in one point: a state one character too long, an empty
  // state, no state, another host than "oauth", another application's scheme, and no code.
  const Case ignored[] = {
      {answer("wc1", state + "x"), false},
      {answer("wc1", ""), false},
      {std::string(kAppId) + "://oauth?code=wc1", false},
      {std::string(kAppId) + "://other?code=wc1&state=" + state, false},
      {"wxfffffffffffffff0://oauth?code=wc1&state=" + state, false},
      {std::string(kAppId) + "://oauth?state=" + state, false},
  };
  for (const auto& c : ignored) EXPECT_EQ(KSVWeChatSignIn::shared()->openURL(c.url), c.taken) << c.url;
  // Refused URLs must not use up the pending sign-in: the state is unchanged, and the right answer
  // below still works.
  EXPECT_EQ(login->weChatState(), state);
  // "code" is read by name, wherever it stands.
  const std::string right = std::string(kAppId) + "://oauth?state=" + state + "&code=wc1";
  EXPECT_TRUE(ANEAppDelegate::hookedApplicationOpenURL(right, nullptr));
  ASSERT_TRUE(until([&] { return navigation->topViewController() == home; }));
  // The same URL a second time must not lead to a second exchange; the count of requests below
  // stays at 1.
  ANEAppDelegate::hookedApplicationOpenURL(right, nullptr);
  settle();
  EXPECT_EQ(accounts.received("connect/wechat").size(), 1u);
}

TEST_F(WeChatSignInTest, ANewWeChatUserGetsTheNicknameScreen) {
  // The service's numbers may come as numbers or as text. The two replies swap the forms: code 0
  // with needReg "1", then code "0" with needReg 1.
  for (const char* reply : {R"({"code":0,"data":{"needReg":"1","needRegTokenId":"rt1","needRegNickname":"微信Ann"}})",
                            R"({"code":"0","data":{"needReg":1,"needRegTokenId":"rt1","needRegNickname":"微信Ann"}})"}) {
    accounts.replyNext("connect/wechat", reply);
    startSignIn();
    ASSERT_TRUE(KSVWeChatSignIn::shared()->openURL(answer("any", *login->weChatState())));
    ASSERT_TRUE(until([&] { return top<KSVWeChatRegistViewController>() != nullptr; }));
    auto screen = top<KSVWeChatRegistViewController>();
    EXPECT_EQ(screen->needRegTokenId(), "rt1");
    EXPECT_EQ(screen->needname(), "微信Ann");
    settle();
    EXPECT_EQ(screen->weChatField()->text(), "微信Ann");
    EXPECT_TRUE(screen->weChatButton()->isEnabled());
    // Back to the login screen, whose button the next round taps.
    navigation->popViewController(false);
    settle();
  }
  EXPECT_FALSE(token());
}

TEST_F(WeChatSignInTest, FailedSignInsShowAMessage) {
  struct Case {
    const char* reply;  // empty: the transport fails
    const char* message;
  };
  // The third row reports success but carries no tokenId, so it must count as a failed login. The
  // first has an empty msg, and the alert shows a text of the application's own.
  const Case cases[] = {
      {R"({"code":"300","msg":""})", "第三方登录失败"},
      {R"({"code":"999"})", "其他错误"},
      {R"({"code":0,"data":{"needReg":0,"id":5,"nickname":"ann"}})", "登录失败请重新登录"},
      {"", "网络请求失败"},
  };
  for (const Case& c : cases) {
    // Faults stay set on the server until cleared; without this a row placed after the transport
    // failure would fail the same way.
    server.clearFaults();
    if (*c.reply)
      accounts.replyNext("connect/wechat", c.reply);
    else
      server.setFault("/mobile.php", tools::LoopbackServer::Fault::ServerError);
    startSignIn();
    ASSERT_TRUE(KSVWeChatSignIn::shared()->openURL(answer("wc", *login->weChatState())));
    ASSERT_TRUE(until([&] { return alert() != nullptr; })) << c.message;
    EXPECT_EQ(alert()->message(), c.message);
    EXPECT_EQ(alert()->title(), "");
    EXPECT_EQ(alert()->buttonTitles(), std::vector<std::string>{"关闭"});
    // The alert has to be closed before the next round, whose wait ends as soon as alert() gives
    // anything.
    ASSERT_TRUE(driver->answerAlert("关闭"));
    EXPECT_EQ(navigation->topViewController(), login);
  }
  EXPECT_FALSE(token());
  EXPECT_TRUE(cookies.empty());
}

class WeChatRegistScreenTest : public AccountFixture {
 protected:
  // Stands in for a reply that asked for registration: the token id and the proposed name are set
  // before the push, so the screen has both when it appears.
  std::shared_ptr<KSVWeChatRegistViewController> open(const std::string& proposed) {
    auto screen = std::make_shared<KSVWeChatRegistViewController>();
    screen->setNeedRegTokenId("rt1");
    screen->setNeedname(proposed);
    push(screen);
    return screen;
  }
  // The placeholder text lets a wait compare banners without first checking that a prompt is
  // there.
  static std::string banner(const AccountFormScreen& screen) {
    return screen.promptView() ? screen.promptView()->label()->text() : std::string("<none>");
  }
};

TEST_F(WeChatRegistScreenTest, TheProposedNicknameIsCutAndTheButtonFollowsTheLength) {
  // 25 letters go in and the first 20, "a" to "t", remain.
  auto screen = open("abcdefghijklmnopqrstuvwxy");
  EXPECT_EQ(screen->weChatField()->text(), "abcdefghijklmnopqrst");
  EXPECT_TRUE(screen->weChatButton()->isEnabled());
  EXPECT_EQ(screen->weChatButton()->backgroundColor(), platform::native::Color::rgb(246, 92, 88));
  auto empty = open("");
  EXPECT_EQ(empty->weChatField()->text(), "");
  EXPECT_FALSE(empty->weChatButton()->isEnabled());
  EXPECT_EQ(empty->weChatButton()->backgroundColor(), platform::native::Color::rgb(216, 216, 216));
  driver->tap(*empty->weChatField());
  driver->type("a");
  EXPECT_FALSE(empty->weChatButton()->isEnabled());
  // Typing takes neither the Chinese character nor the dash, although a proposed name may hold
  // Chinese characters. The field stays at "a", one character, which is too short; "ab" enables
  // the button and the backspace disables it again.
  driver->type("中");
  driver->type("-");
  EXPECT_EQ(empty->weChatField()->text(), "a");
  driver->type("b");
  EXPECT_TRUE(empty->weChatButton()->isEnabled());
  driver->backspace();
  EXPECT_FALSE(empty->weChatButton()->isEnabled());
}

TEST_F(WeChatRegistScreenTest, RegistrationSignsInOrShowsTheCodeMessage) {
  accounts.addUser("13800000000", "taken", "secret1");
  accounts.replyNext("connect/needreg", R"({"code":"401"})");
  auto screen = open("taken");
  driver->tap(*screen->weChatButton());
  // Waits for the request to end as well as for the prompt, so that the next tap doesn't meet a
  // request still running.
  ASSERT_TRUE(until([&] { return !screen->requestRunning() && screen->promptView(); }));
  EXPECT_EQ(banner(*screen), "昵称已经存在");
  EXPECT_EQ(screen->weChatField()->frame().y, 84 + 70);
  server.setFault("/mobile.php", tools::LoopbackServer::Fault::ServerError);
  driver->tap(*screen->weChatButton());
  // Waits for the text rather than for a prompt, since the one from the first failure may still be
  // showing.
  ASSERT_TRUE(until([&] { return banner(*screen) == "注册失败！"; }));
  server.clearFaults();
  accounts.replyNext("connect/needreg", R"({"code":0,"data":{"id":"77","nickname":"微信Ann","tokenId":"tw1"}})");
  driver->tap(*screen->weChatButton());
  ASSERT_TRUE(until([&] { return navigation->topViewController() == home; }));
  settle();
  EXPECT_TRUE(driver->findByText("登录成功"));
  ASSERT_TRUE(token());
  EXPECT_EQ(token()->tokenId, "tw1");
  EXPECT_EQ(cookies.back(), Cookie("77", "微信Ann", "tw1"));
  auto sent = accounts.received("connect/needreg");
  ASSERT_EQ(sent.size(), 2u);  // the failed one never reached the service
  EXPECT_EQ(sent[0].fields["needRegTokenId"], "rt1");
  EXPECT_EQ(sent[0].fields["nickname"], "taken");
}

// No reply is scripted here: the service itself hands out the needRegTokenId for the code and then
// has to accept it back from the screen.
TEST_F(WeChatRegistScreenTest, AgainstTheServiceANewNicknameRegisters) {
  accounts.addWeChatCode("wc", "", "微信Ann");
  bool done = false;
  platform::Value reply;
  kestrova::shell::AccountRequest::post(
      "connect/wechat", platform::Value::map({{"code", platform::Value("wc")}}),
      platform::callable_fn<void(const platform::Value&)>(owner.get(), [&](const platform::Value& v) {
        reply = v;
        done = true;
      }),
      {});
  ASSERT_TRUE(until([&] { return done; }));
  auto screen = std::make_shared<KSVWeChatRegistViewController>();
  screen->setNeedRegTokenId(reply.get("data").get("needRegTokenId").toString());
  screen->setNeedname(reply.get("data").get("needRegNickname").toString());
  push(screen);
  driver->tap(*screen->weChatButton());
  ASSERT_TRUE(until([&] { return navigation->topViewController() == home; }));
  ASSERT_EQ(accounts.users().size(), 1u);
  EXPECT_EQ(accounts.users()[0].nickname, "微信Ann");
  // The stored token has to be the one the service gave the new user, not the needRegTokenId used
  // to register.
  EXPECT_EQ(token()->tokenId, accounts.users()[0].tokenId);
}

TEST_F(WeChatRegistScreenTest, MatchesItsPictures) {
  // Two pictures for each profile, for example "wechat-nickname-phone.png" and, with the banner
  // showing, "wechat-nickname-prompt-phone.png". The profile is chosen before the screen is made.
  for (const char* profile : {"phone", "plus"}) {
    useProfile(profile);
    auto screen = open("微信Ann");
    expectScreen(std::string("wechat-nickname-") + profile + ".png");
    screen->showPrompt("昵称已经存在");
    expectScreen(std::string("wechat-nickname-prompt-") + profile + ".png");
    navigation->popToRootViewController(false);
    settle();
  }
}

}  // namespace

namespace {

// Records the trace over two logins, one by WeChat code and one by password, and searches it for
// both secrets and for the user's token.
TEST_F(WeChatSignInTest, NoCodeTokenOrPasswordIsLogged) {
  std::vector<std::string> lines;
  auto previous = platform::setTraceSink([&lines](const std::string& l) { lines.push_back(l); });
  std::string token = accounts.addUser("13912345678", "ann", "PASSWORDX1");
  accounts.addWeChatCode("CODEX1", "13912345678", "");
  startSignIn();
  ASSERT_TRUE(KSVWeChatSignIn::shared()->openURL(answer("CODEX1", *login->weChatState())));
  ASSERT_TRUE(until([&] { return navigation->topViewController() == home; }));
  // The first login ended on the home screen, so the login screen has to be pushed again for the
  // second.
  push(login);
  driver->tap(*login->accountField());
  driver->type("13912345678");
  driver->tap(*login->passwordTextField());
  driver->type("PASSWORDX1");
  driver->tap(*login->loginButton());
  ASSERT_TRUE(until([&] { return navigation->topViewController() == home; }));
  platform::setTraceSink(previous);
  for (const auto& l : lines) {
    EXPECT_EQ(l.find("CODEX1"), std::string::npos) << l;
    EXPECT_EQ(l.find("PASSWORDX1"), std::string::npos) << l;
    EXPECT_EQ(l.find(token), std::string::npos) << l;
  }
}

}  // namespace

namespace {

TEST_F(WeChatSignInTest, AnAnswerAfterLeavingTheLoginScreenStillReachesTheHomeStack) {
  accounts.replyNext("connect/wechat", R"({"code":0,"data":{"needReg":"1","needRegTokenId":"rt1"}})");
  startSignIn();
  // Copied before the screen is left, because the answer is built only afterwards.
  const std::string state = *login->weChatState();
  navigation->popToRootViewController(false);
  settle();
  ASSERT_TRUE(KSVWeChatSignIn::shared()->openURL(answer("wc", state)));
  ASSERT_TRUE(until([&] { return top<KSVWeChatRegistViewController>() != nullptr; }));
  // The root and the nickname screen: the answer doesn't bring the login screen back into the
  // stack.
  EXPECT_EQ(navigation->viewControllers().size(), 2u);
}

}  // namespace
