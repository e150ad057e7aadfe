#include <gtest/gtest.h>

#include "shell/account/KSVLoginViewController.h"
#include "shell/account/KSVRegistViewController.h"
#include "shell/account/ServiceAgreementLink.h"
#include "shell/account/tests/AccountFixture.h"

using namespace kestrova::shell;

namespace {

class LoginScreenTest : public AccountFixture {
 protected:
  // Pushes the shared instance, not a new one. A test that opens it repeatedly depends on the
  // screen clearing itself when it is left.
  std::shared_ptr<KSVLoginViewController> open() {
    auto login = KSVLoginViewController::shardManager();
    push(login);
    return login;
  }
  // Typing goes to whichever field has the focus, so the tap has to come first.
  void fill(const std::shared_ptr<KSVTextField>& field, const std::string& text) {
    driver->tap(*field);
    driver->type(text);
  }
  // Returns once the reply has been handled and the animations are over. The ASSERT leaves only
  // this helper when the wait fails; the calling test carries on.
  void login(const std::shared_ptr<KSVLoginViewController>& screen, const std::string& account,
             const std::string& password) {
    fill(screen->accountField(), account);
    fill(screen->passwordTextField(), password);
    driver->tap(*screen->loginButton());
    ASSERT_TRUE(until([&] { return !screen->requestRunning(); }));
    settle();
  }
  // The marker tells a missing banner from one with empty text and avoids reading through a null
  // promptView().
  static std::string banner(const std::shared_ptr<KSVLoginViewController>& screen) {
    return screen->promptView() ? screen->promptView()->label()->text() : std::string("<none>");
  }
};

TEST_F(LoginScreenTest, ALoginSignsInStoresTheRecordAndReturnsHome) {
  std::string token = accounts.addUser("13912345678", "ann", "secret1");
  auto screen = open();
  login(screen, "13912345678", "secret1");
  EXPECT_EQ(navigation->topViewController(), home);
  // The local variable token hides the fixture's method of that name, hence the this->.
  ASSERT_TRUE(this->token());
  EXPECT_EQ(this->token()->tokenId, token);
  EXPECT_EQ(this->token()->nikename, "ann");
  ASSERT_EQ(cookies.size(), 1u);
  // A cookie entry holds the user id, the nickname and the token, in that order.
  EXPECT_EQ(std::get<0>(cookies[0]), accounts.users()[0].id);
  EXPECT_EQ(std::get<2>(cookies[0]), token);
  EXPECT_TRUE(driver->findByText("登录成功"));
  auto sent = accounts.received("user/do-login");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].fields["loginName"], "13912345678");
  EXPECT_EQ(sent[0].fields["password"], "secret1");
  // The device id is not typed anywhere on the form; the request adds it.
  EXPECT_FALSE(sent[0].fields["deviceId"].empty());
}

TEST_F(LoginScreenTest, EmptyFieldsAreNamedAndNothingIsSent) {
  struct Case {
    const char* account;
    const char* password;
    const char* message;
  };
  // The account is checked before the password: with both empty, or with just a password, the
  // banner asks for the number.
  for (const Case& c : {Case{"", "", "请填写您的手机号..."}, Case{"abc", "", "请填写您的密码..."},
                        Case{"", "pw", "请填写您的手机号..."}}) {
    auto screen = open();
    if (*c.account) fill(screen->accountField(), c.account);
    if (*c.password) fill(screen->passwordTextField(), c.password);
    driver->tap(*screen->loginButton());
    EXPECT_EQ(banner(screen), c.message);
    // The field sits at 84 without a banner, and the 60 high banner pushes it to 144.
    EXPECT_EQ(screen->accountField()->frame().y, 144);
    // Leaving empties the shared screen, so the text of one case does not reach the next.
    navigation->popToRootViewController(false);
    settle();
  }
  EXPECT_TRUE(accounts.received("user/do-login").empty());
}

TEST_F(LoginScreenTest, RefusalsShowTheServiceMessageAndTheFormMovesOnce) {
  accounts.addUser("13912345678", "ann", "secret1");
  auto screen = open();
  login(screen, "13912345678", "wrong");
  EXPECT_EQ(banner(screen), "用户名或密码错误");
  EXPECT_EQ(screen->MyY(), 60);
  // The move happens once: a second refusal leaves the field at 144 instead of taking it to 204.
  EXPECT_EQ(screen->accountField()->frame().y, 144);
  // The scripted reply replaces the service's own answer to the next login. Its message is shown
  // without the markup. The fields still hold their text after a refusal, so tapping the button is
  // enough to send again.
  accounts.replyNext("user/do-login", R"({"code":"400","msg":"<i>另一个</i>原因"})");
  driver->tap(*screen->loginButton());
  ASSERT_TRUE(until([&] { return !screen->requestRunning(); }));
  EXPECT_EQ(banner(screen), "另一个原因");
  EXPECT_EQ(screen->accountField()->frame().y, 144);
  // A refusal without a message leaves the banner as it was.
  accounts.replyNext("user/do-login", R"({"code":"400"})");
  driver->tap(*screen->loginButton());
  ASSERT_TRUE(until([&] { return !screen->requestRunning(); }));
  EXPECT_EQ(banner(screen), "另一个原因");
  EXPECT_FALSE(token());
  EXPECT_TRUE(cookies.empty());
}

TEST_F(LoginScreenTest, ASuccessWithoutTokenStoresNothingAndWritesNoCookie) {
  // The code reports success but there is no tokenId. The screen treats this as a failed login, so
  // no record without a token is ever stored here.
  accounts.replyNext("user/do-login", R"({"code":0,"data":{"id":7,"nickname":"ann"}})");
  auto screen = open();
  login(screen, "ann", "secret1");
  EXPECT_EQ(banner(screen), "登录失败请重新登录");
  EXPECT_FALSE(token());
  EXPECT_TRUE(cookies.empty());
  EXPECT_EQ(navigation->topViewController(), screen);
}

TEST_F(LoginScreenTest, ATransportFailureShowsLoginFailed) {
  // The fault makes the server itself fail, so the failure callback runs and the banner shows the
  // form's fixed text instead of a service message.
  server.setFault("/mobile.php", tools::LoopbackServer::Fault::ServerError);
  auto screen = open();
  login(screen, "ann", "secret1");
  EXPECT_EQ(banner(screen), "登录失败!");
  EXPECT_TRUE(cookies.empty());
}

TEST_F(LoginScreenTest, AServiceOverPlainHttpIsRefusedWithoutTheTestSetting) {
  // Copies the current settings and turns off one flag, so the URL still points at the loopback
  // server and the refusal can come from the flag alone.
  AccountSettings settings = AccountSettings::current();
  settings.allowPlainHttp = false;
  AccountSettings::setCurrent(settings);
  auto screen = open();
  login(screen, "ann", "secret1");
  EXPECT_EQ(banner(screen), "登录失败!");
  // The request is stopped before it is sent: the service has received nothing on any route.
  EXPECT_TRUE(accounts.received().empty());
}

TEST_F(LoginScreenTest, TheLoginButtonIgnoresTapsWhileItsRequestRuns) {
  accounts.addUser("13912345678", "ann", "secret1");
  // Holding has to start before the tap, so that the first request stays open while the others are
  // tried.
  server.holdRequests("/mobile.php");
  auto screen = open();
  fill(screen->accountField(), "13912345678");
  fill(screen->passwordTextField(), "secret1");
  driver->tap(*screen->loginButton());
  // Waits until the server really has the request; the two taps that follow then surely fall
  // within its running time.
  ASSERT_TRUE(until([&] { return server.heldCount() >= 1; }));
  driver->tap(*screen->loginButton());
  driver->tap(*screen->loginButton());
  server.releaseHeld();
  ASSERT_TRUE(until([&] { return !screen->requestRunning(); }));
  settle();
  EXPECT_EQ(accounts.received("user/do-login").size(), 1u);
  EXPECT_EQ(navigation->topViewController(), home);
}

TEST_F(LoginScreenTest, FieldsTakeOnlyTheFilterCharactersAndThePasswordIsCut) {
  auto screen = open();
  fill(screen->accountField(), "ab");
  // A refused character changes nothing and does not block later typing: "ab", then "-", then "cd"
  // gives "abcd".
  driver->type("-");
  driver->type("cd");
  EXPECT_EQ(screen->accountField()->text(), "abcd");
  // Text is accepted or refused as a whole. The space makes all of "x y" fail, so neither the x
  // nor the y is inserted.
  driver->type("x y");
  EXPECT_EQ(screen->accountField()->text(), "abcd");
  driver->type("a.b_c@d.com");
  EXPECT_EQ(screen->accountField()->text(), "abcda.b_c@d.com");
  driver->backspace();
  EXPECT_EQ(screen->accountField()->text(), "abcda.b_c@d.co");
  // Unlike a forbidden character, excess length is cut: 40 typed characters leave the first 32.
  fill(screen->passwordTextField(), std::string(40, 'p'));
  EXPECT_EQ(screen->passwordTextField()->text(), std::string(32, 'p'));
}

TEST_F(LoginScreenTest, WithoutTheWeChatAppTheAgreementLineFollowsTheLoginButton) {
  auto screen = open();
  EXPECT_TRUE(screen->weChatButton()->isHidden());
  EXPECT_TRUE(screen->weChatImageView()->isHidden());
  // With the WeChat button hidden the agreement line moves up to close the gap, so its top is the
  // login button's bottom edge.
  EXPECT_EQ(screen->textButton()->frame().y, screen->loginButton()->frame().maxY());
  navigation->popToRootViewController(false);
  settle();
  // The same screen object is pushed again, so it has to look up whether WeChat is installed and
  // redo its layout at each showing, not just when it is created.
  platform::sdk::WeChatLogin::shared().setInstalled(true);
  push(screen);
  EXPECT_FALSE(screen->weChatButton()->isHidden());
  EXPECT_EQ(screen->textButton()->frame().y, screen->weChatButton()->frame().maxY());
}

TEST_F(LoginScreenTest, LeavingEmptiesTheFieldsAndRemovesTheBanner) {
  auto screen = open();
  // The account is filled and the password left empty, so the tap raises a banner without sending
  // a request.
  fill(screen->accountField(), "abc");
  driver->tap(*screen->loginButton());
  ASSERT_TRUE(screen->promptView());
  driver->tap(*screen->backButton());
  settle();
  EXPECT_EQ(navigation->topViewController(), home);
  push(screen);
  EXPECT_EQ(screen->accountField()->text(), "");
  EXPECT_FALSE(screen->promptView());
  // Back at 84: leaving undoes the 60 point move together with the banner.
  EXPECT_EQ(screen->accountField()->frame().y, 84);
}

TEST_F(LoginScreenTest, RegisterAndAgreementOpenTheirScreens) {
  auto screen = open();
  driver->tap(*screen->registButton());
  settle();
  EXPECT_TRUE(std::dynamic_pointer_cast<KSVRegistViewController>(navigation->topViewController()));
  navigation->popViewController(false);
  settle();
  auto agreement = std::make_shared<platform::native::ViewController>();
  // A plain view controller stands in for the agreement screen, so the test can compare identity
  // without loading a page.
  ServiceAgreementLink::setScreenMaker(platform::callable_fn<platform::native::ViewControllerRef()>(
      owner.get(), [agreement] { return platform::native::ViewControllerRef(agreement); }));
  driver->tap(*screen->textButton()->buttonLabel());
  settle();
  EXPECT_EQ(navigation->topViewController(), agreement);
}

TEST_F(LoginScreenTest, MatchesItsPictures) {
  for (const char* profile : {"phone", "plus"}) {
    useProfile(profile);
    platform::sdk::WeChatLogin::shared().setInstalled(true);
    // Uses a new screen for each profile instead of the shared one, so no layout or text from the
    // other size remains.
    auto screen = std::make_shared<KSVLoginViewController>();
    push(screen);
    expectScreen(std::string("login-") + profile + ".png");
    fill(screen->accountField(), "13912345678");
    // The password is empty, so the second picture shows the form moved down under its banner.
    driver->tap(*screen->loginButton());
    expectScreen(std::string("login-prompt-") + profile + ".png");
    navigation->popToRootViewController(false);
    settle();
  }
}

}  // namespace
