#include <gtest/gtest.h>

#include "shell/account/KSVAuthcodeViewController.h"
#include "shell/account/KSVLoginViewController.h"
#include "shell/account/KSVRegistViewController.h"
#include "shell/account/KSVUserRegisterViewController.h"
#include "shell/account/ServiceAgreementLink.h"
#include "shell/account/tests/AccountFixture.h"

using namespace kestrova::shell;

namespace {

class RegistrationTest : public AccountFixture {
 protected:
  // Adds to what the field already holds, so tests that retype a value clear the field first.
  void fill(const std::shared_ptr<KSVTextField>& field, const std::string& text) {
    driver->tap(*field);
    driver->type(text);
  }
  template <class T>
  std::shared_ptr<T> top() {
    // Gives null while another kind of screen is on top, which lets callers use it as a condition
    // to wait on.
    return std::dynamic_pointer_cast<T>(navigation->topViewController());
  }
  // Works for all three steps through their common base, and returns a marker where there is no
  // banner, so that a null promptView() is not read.
  static std::string banner(const AccountFormScreen& screen) {
    return screen.promptView() ? screen.promptView()->label()->text() : std::string("<none>");
  }
  // Step 2 for the number, shown without an animation; the countdown starts now.
  std::shared_ptr<KSVAuthcodeViewController> openStep2(const std::string& number, int count) {
    auto step2 = std::make_shared<KSVAuthcodeViewController>();
    step2->setPhoneNumber(number);
    // The number of codes already requested. Step 1 hands over 1 after its first send.
    step2->setCount(count);
    navigation->pushViewController(step2, false);
    // Runs what is due without moving the clock, so the full sixty seconds are still to come.
    advance(0);
    return step2;
  }
  // The box's right half: the navigation controller keeps the left edge for its swipe back.
  void tapBox(const platform::native::View& box) {
    const auto f = box.frameInWindow();
    driver->tap({f.x + f.width * 0.75, f.y + f.height / 2});
  }
  void endCountdown() { advance(60000); }
  // Here n is the total for the route since the test began, not since this tap, so a second send
  // has to pass 2. The wait ends when the service has the request, which can be before the screen
  // has handled the reply; callers therefore wait again for the effect they need.
  void tapAndWait(const platform::native::View& button, const std::string& route, size_t n) {
    driver->tap(button);
    ASSERT_TRUE(until([&] { return accounts.received(route).size() >= n; }));
  }
};

TEST_F(RegistrationTest, ThreeStepsRegisterSignInAndReturnHome) {
  // The service accepts this code, so the text typed in step 2 has to match it.
  accounts.setAuthcode("654321");
  push(KSVLoginViewController::shardManager());
  driver->tap(*KSVLoginViewController::shardManager()->registButton());
  settle();
  auto step1 = top<KSVRegistViewController>();
  ASSERT_TRUE(step1);
  fill(step1->phoneNumberField(), "13912345678");
  EXPECT_TRUE(step1->nextStepButton()->isEnabled());
  tapAndWait(*step1->nextStepButton(), "user/do-send-authcode", 1);
  // The next screen is pushed after the reply has come back, so its arrival is awaited separately
  // from the request.
  ASSERT_TRUE(until([&] { return top<KSVAuthcodeViewController>() != nullptr; }));
  auto step2 = top<KSVAuthcodeViewController>();
  EXPECT_EQ(step2->phoneNumber(), "13912345678");
  EXPECT_EQ(step2->count(), 1);
  EXPECT_EQ(step2->topLabel()->text(), "我们已经给您的手机号码13912345678发送了一个验证信息。");
  // Lets the push animation finish, so that the tap lands on the field in its final place.
  settle();
  fill(step2->authcodeField(), "654321");
  EXPECT_TRUE(step2->twoNextStepButton()->isEnabled());
  tapAndWait(*step2->twoNextStepButton(), "user/do-check-authcode", 1);
  ASSERT_TRUE(until([&] { return top<KSVUserRegisterViewController>() != nullptr; }));
  auto step3 = top<KSVUserRegisterViewController>();
  // Step 3 does not ask for the code again. It has to be handed over, because the registration
  // request sends it once more.
  EXPECT_EQ(step3->authocode(), "654321");
  settle();
  fill(step3->niknameField(), "ann_01");
  fill(step3->passwordField(), "secret1");
  ASSERT_TRUE(step3->completeButton()->isEnabled());
  tapAndWait(*step3->completeButton(), "user/do-register", 1);
  ASSERT_TRUE(until([&] { return navigation->topViewController() == home; }));
  settle();
  EXPECT_TRUE(driver->findByText("登录成功"));
  ASSERT_TRUE(token());
  ASSERT_EQ(accounts.users().size(), 1u);
  EXPECT_EQ(token()->tokenId, accounts.users()[0].tokenId);
  EXPECT_EQ(token()->userId, accounts.users()[0].id);
  ASSERT_EQ(cookies.size(), 1u);
  EXPECT_EQ(std::get<1>(cookies[0]), "ann_01");

  auto sent = accounts.received("user/do-send-authcode");
  EXPECT_EQ(sent[0].fields["mobile"], "13912345678");
  // The first send carries a count of 0, while step 2 starts from 1.
  EXPECT_EQ(sent[0].fields["count"], "0");
  // The form in step 3 asks for the nickname and password alone; the number and the code come from
  // the earlier steps.
  auto reg = accounts.received("user/do-register")[0].fields;
  EXPECT_EQ(reg["mobile"], "13912345678");
  EXPECT_EQ(reg["authcode"], "654321");
  EXPECT_EQ(reg["nickname"], "ann_01");
  EXPECT_EQ(reg["password"], "secret1");
  EXPECT_FALSE(reg["deviceId"].empty());
}

TEST_F(RegistrationTest, TheAgreementLinkPushesANewAgreementScreenEachVisit) {
  auto step1 = std::make_shared<KSVRegistViewController>();
  push(step1);
  driver->tap(*step1->textButton()->buttonLabel());
  settle();
  EXPECT_EQ(navigation->topViewController(), step1);  // no agreement screen to open yet
  // Counts how often the maker runs: one call for each visit, with no screen kept for reuse.
  int made = 0;
  ServiceAgreementLink::setScreenMaker(platform::callable_fn<platform::native::ViewControllerRef()>(
      owner.get(), [&made] {
        ++made;
        return platform::native::ViewControllerRef(std::make_shared<platform::native::ViewController>());
      }));
  driver->tap(*step1->textButton()->buttonLabel());
  settle();
  // Holding the first screen keeps its memory in use, so the second one cannot turn up at the same
  // address and look equal.
  auto first = navigation->topViewController();
  EXPECT_NE(first, step1);
  navigation->popViewController(false);
  settle();
  driver->tap(*step1->textButton()->buttonLabel());
  settle();
  EXPECT_NE(navigation->topViewController(), first);
  EXPECT_EQ(made, 2);
}

TEST_F(RegistrationTest, StepOneEnablesNextForAValidNumberWithTheBoxChecked) {
  auto step1 = std::make_shared<KSVRegistViewController>();
  push(step1);
  struct Case {
    const char* typed;
    bool checked;
    bool enabled;
  };
  // The button needs both a valid number and the checked box. 16912345678 and 23912345678 fail on
  // the prefix, 1391234567 has 10 digits, and the unchecked case has a number that is otherwise
  // valid.
  const Case cases[] = {
      {"13912345678", true, true},   {"14912345678", true, true},  {"17912345678", true, true},
      {"16912345678", true, false},  {"23912345678", true, false}, {"1391234567", true, false},
      {"13912345678", false, false}, {"abc.d", true, false},
  };
  for (const Case& c : cases) {
    step1->phoneNumberField()->setText("");
    // A tap flips the box and its state lasts from case to case, so it is tapped only when it
    // differs from what the case wants.
    if (step1->agreeBox()->isChecked() != c.checked) tapBox(*step1->agreeBox());
    fill(step1->phoneNumberField(), c.typed);
    EXPECT_EQ(step1->nextStepButton()->isEnabled(), c.enabled) << c.typed << " " << c.checked;
    // The colour has to follow the enabled state, red when enabled and grey when not, or the
    // button would look usable when it is not.
    EXPECT_EQ(step1->nextStepButton()->backgroundColor(),
              c.enabled ? platform::native::Color::rgb(246, 92, 88) : platform::native::Color::rgb(216, 216, 216));
  }
  if (!step1->agreeBox()->isChecked()) tapBox(*step1->agreeBox());
  step1->phoneNumberField()->setText("");
  // The twelfth digit is cut, which leaves a valid 11 digit number.
  fill(step1->phoneNumberField(), "139123456789");
  EXPECT_EQ(step1->phoneNumberField()->text(), "13912345678");
  driver->type(" ");
  EXPECT_EQ(step1->phoneNumberField()->text(), "13912345678");
  // The box alone must also update the button: the number stays valid while unchecking disables it
  // and checking enables it again.
  tapBox(*step1->agreeBox());
  EXPECT_EQ(step1->agreeBox()->tag(), KSVAgreeButton::kUnchecked);
  EXPECT_FALSE(step1->nextStepButton()->isEnabled());
  tapBox(*step1->agreeBox());
  EXPECT_TRUE(step1->nextStepButton()->isEnabled());
}

TEST_F(RegistrationTest, StepOneShowsTheCodeMessageOfARefusalAndATransportFailure) {
  // The number is taken beforehand, so the service refuses to send a code, and the banner shows
  // the text that belongs to 101.
  accounts.addUser("13912345678", "ann", "secret1");
  auto step1 = std::make_shared<KSVRegistViewController>();
  push(step1);
  fill(step1->phoneNumberField(), "13912345678");
  tapAndWait(*step1->nextStepButton(), "user/do-send-authcode", 1);
  ASSERT_TRUE(until([&] { return !step1->requestRunning(); }));
  EXPECT_EQ(banner(*step1), "手机号码已被注册");
  EXPECT_EQ(step1->phoneNumberField()->frame().y, 144);
  // Routes are passed in the query, so a fault on this one path hits whatever request follows.
  server.setFault("/mobile.php", tools::LoopbackServer::Fault::ServerError);
  driver->tap(*step1->nextStepButton());
  // A banner is already up from the refusal, so the wait is for its new text, not for a banner to
  // appear.
  ASSERT_TRUE(until([&] { return banner(*step1) == "请求失败，请重新请求！"; }));
  EXPECT_EQ(step1->phoneNumberField()->frame().y, 144);
  // The refused request and the failed one both count.
  EXPECT_EQ(step1->requestCount(), 2);
}

TEST_F(RegistrationTest, TheCountdownRunsSixtySecondsOnTheClock) {
  auto step2 = openStep2("13912345678", 1);
  auto button = step2->timeButton();
  EXPECT_EQ(button->currentTitle(), "60s");
  EXPECT_FALSE(button->isEnabled());
  EXPECT_EQ(step2->countdown(), KSVAuthcodeViewController::Countdown::Counting);
  advance(1000);
  EXPECT_EQ(button->currentTitle(), "59s");
  // 59 seconds have now passed in all, so one is left.
  advance(58000);
  EXPECT_EQ(button->currentTitle(), "1s");
  // The title holds "1s" through 59.999 seconds; the last millisecond completes the sixty and
  // gives the button back.
  advance(999);
  EXPECT_EQ(button->currentTitle(), "1s");
  EXPECT_FALSE(button->isEnabled());
  advance(1);
  EXPECT_EQ(button->currentTitle(), "重新发送");
  EXPECT_TRUE(button->isEnabled());
  EXPECT_EQ(step2->countdown(), KSVAuthcodeViewController::Countdown::Idle);
  // The countdown must stop at zero: more time neither changes the title nor starts it again.
  advance(5000);
  EXPECT_EQ(button->currentTitle(), "重新发送");
}

TEST_F(RegistrationTest, ResendsCountOnAndAFailedResendGivesTheButtonBack) {
  auto step2 = openStep2("13912345678", 1);
  // The resend button is disabled while the countdown runs, so it has to end before the button can
  // be tapped.
  endCountdown();
  tapAndWait(*step2->timeButton(), "user/do-send-authcode", 1);
  ASSERT_TRUE(until([&] { return step2->countdown() == KSVAuthcodeViewController::Countdown::Counting; }));
  // A new countdown disables the button at once, but the title changes with the first tick, one
  // second later, straight to "59s".
  EXPECT_EQ(step2->timeButton()->currentTitle(), "重新发送");
  EXPECT_FALSE(step2->timeButton()->isEnabled());
  advance(1000);
  EXPECT_EQ(step2->timeButton()->currentTitle(), "59s");
  endCountdown();
  // With an empty msg the banner can only come from the code, here the text for 102.
  accounts.replyNext("user/do-send-authcode", R"({"code":"102","msg":""})");
  tapAndWait(*step2->timeButton(), "user/do-send-authcode", 2);
  // A refused resend does not start a countdown, so the user can try again immediately.
  ASSERT_TRUE(until([&] { return step2->countdown() == KSVAuthcodeViewController::Countdown::Idle; }));
  EXPECT_EQ(banner(*step2), "创建验证码失败");
  EXPECT_TRUE(step2->timeButton()->isEnabled());
  server.setFault("/mobile.php", tools::LoopbackServer::Fault::ServerError);
  driver->tap(*step2->timeButton());
  ASSERT_TRUE(until([&] { return banner(*step2) == "网络异常"; }));
  EXPECT_TRUE(step2->timeButton()->isEnabled());
  EXPECT_EQ(step2->timeButton()->currentTitle(), "重新发送");
  auto sent = accounts.received("user/do-send-authcode");
  // At least two, because the third send meets the server fault and this test leaves open whether
  // the service records it.
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[0].fields["count"], "2");
  EXPECT_EQ(sent[1].fields["count"], "3");
  // The count rises with each resend, failed ones included: from 1 through 2 and 3 to 4.
  EXPECT_EQ(step2->count(), 4);
}

TEST_F(RegistrationTest, AWrongCodeShowsItsMessageAndTheFormMovesDown) {
  accounts.setAuthcode("999999");
  auto step2 = openStep2("13912345678", 1);
  // Ends the countdown first, so that the later checks show a wrong code does not start a new one.
  endCountdown();
  // The seventh digit is cut, and the six that remain enable the button.
  fill(step2->authcodeField(), "1234567");
  EXPECT_EQ(step2->authcodeField()->text(), "123456");
  EXPECT_TRUE(step2->twoNextStepButton()->isEnabled());
  // Read before the banner appears, so the move can be checked as a difference of 60 rather than a
  // fixed position.
  const double fieldY = step2->authcodeField()->frame().y;
  tapAndWait(*step2->twoNextStepButton(), "user/do-check-authcode", 1);
  ASSERT_TRUE(until([&] { return step2->promptView() != nullptr; }));
  EXPECT_EQ(banner(*step2), "验证码错误");
  EXPECT_EQ(step2->authcodeField()->frame().y, fieldY + 60);
  EXPECT_EQ(step2->timeButton()->currentTitle(), "重新发送");
  EXPECT_TRUE(step2->timeButton()->isEnabled());
  step2->authcodeField()->setText("12a45");
  // Calls the change handler directly after setText, so the button is judged on the new text,
  // which is too short and holds a letter.
  step2->authcodeTextFieldChanged();
  EXPECT_FALSE(step2->twoNextStepButton()->isEnabled());
}

TEST_F(RegistrationTest, ComingBackFromStepThreeShowsAnIdleCountdownAndEmptiesStepThree) {
  accounts.setAuthcode("123456");
  auto step2 = openStep2("13912345678", 1);
  // The countdown is still running when step 2 is left. On return it must be idle, with the button
  // ready, rather than carry on from the old value.
  fill(step2->authcodeField(), "123456");
  tapAndWait(*step2->twoNextStepButton(), "user/do-check-authcode", 1);
  ASSERT_TRUE(until([&] { return top<KSVUserRegisterViewController>() != nullptr; }));
  auto step3 = top<KSVUserRegisterViewController>();
  settle();
  fill(step3->niknameField(), "ann");
  navigation->popViewController(false);
  settle();
  // Step 2 keeps its code, so the user can go forward again at once, while step 3 loses its text.
  // The local step3 pointer keeps the popped screen alive for that check.
  EXPECT_EQ(step2->authcodeField()->text(), "123456");
  EXPECT_TRUE(step2->twoNextStepButton()->isEnabled());
  EXPECT_EQ(step2->timeButton()->currentTitle(), "重新发送");
  EXPECT_TRUE(step2->timeButton()->isEnabled());
  EXPECT_EQ(step3->niknameField()->text(), "");
}

TEST_F(RegistrationTest, StepThreeRulesAndRefusals) {
  accounts.setAuthcode("123456");
  accounts.addUser("13800000000", "taken", "secret1");
  auto step3 = std::make_shared<KSVUserRegisterViewController>();
  // Step 3 is opened directly, so the number and the code that steps 1 and 2 would pass on are set
  // here. The code has to match the one the service expects, or the refusal would not be about the
  // nickname.
  step3->setPhoneNumber("13912345678");
  step3->setAuthocode("123456");
  push(step3);
  struct Case {
    const char* nick;
    const char* password;
    bool enabled;
  };
  // The nickname needs at least 2 characters and the password at least 6: "a" is too short,
  // "secre" has 5, and "ab" with "secret" just meets both limits.
  for (const Case& c : {Case{"a", "secret", false}, Case{"ab", "secre", false}, Case{"ab", "secret", true}}) {
    step3->niknameField()->setText("");
    step3->passwordField()->setText("");
    fill(step3->niknameField(), c.nick);
    fill(step3->passwordField(), c.password);
    EXPECT_EQ(step3->completeButton()->isEnabled(), c.enabled) << c.nick << "/" << c.password;
  }
  step3->niknameField()->setText("");
  // Typing one character past each limit shows the cut: 21 become 20 for the nickname, 33 become
  // 32 for the password.
  fill(step3->niknameField(), std::string(21, 'n'));
  EXPECT_EQ(step3->niknameField()->text(), std::string(20, 'n'));
  step3->passwordField()->setText("");
  fill(step3->passwordField(), std::string(33, 'p'));
  EXPECT_EQ(step3->passwordField()->text(), std::string(32, 'p'));
  driver->type("中");
  EXPECT_EQ(step3->passwordField()->text(), std::string(32, 'p'));

  step3->niknameField()->setText("taken");
  tapAndWait(*step3->completeButton(), "user/do-register", 1);
  ASSERT_TRUE(until([&] { return !step3->requestRunning(); }));
  EXPECT_EQ(banner(*step3), "昵称已经存在");
  EXPECT_EQ(step3->niknameField()->frame().y, 144);

  // Success without a tokenId is handled as on the login screen: a banner asks the user to log in
  // again, and neither record nor cookie is written.
  accounts.replyNext("user/do-register", R"({"code":0,"data":{"nickname":"x"}})");
  driver->tap(*step3->completeButton());
  ASSERT_TRUE(until([&] { return banner(*step3) == "登录失败请重新登录"; }));
  EXPECT_FALSE(token());
  EXPECT_TRUE(cookies.empty());

  server.setFault("/mobile.php", tools::LoopbackServer::Fault::ServerError);
  driver->tap(*step3->completeButton());
  ASSERT_TRUE(until([&] { return banner(*step3) == "注册失败！"; }));
}

TEST_F(RegistrationTest, ASuccessWithoutIdStoresAnEmptyUserId) {
  // The token alone is enough to sign in. The missing id and nickname are stored as empty text,
  // and the code counts as success in its text form too.
  accounts.replyNext("user/do-register", R"({"code":"0","data":{"tokenId":"tk9"}})");
  // No number or code is set, since the scripted reply answers in place of the service's own
  // checks.
  auto step3 = std::make_shared<KSVUserRegisterViewController>();
  push(step3);
  fill(step3->niknameField(), "ann");
  fill(step3->passwordField(), "secret1");
  tapAndWait(*step3->completeButton(), "user/do-register", 1);
  ASSERT_TRUE(until([&] { return navigation->topViewController() == home; }));
  ASSERT_TRUE(token());
  EXPECT_EQ(token()->tokenId, "tk9");
  EXPECT_EQ(token()->userId, "");
  EXPECT_EQ(token()->nikename, "");
  ASSERT_EQ(cookies.size(), 1u);
  // The cookie is still written with an empty id and nickname, so its consumers must accept empty
  // values.
  EXPECT_EQ(cookies[0], Cookie("", "", "tk9"));
}

TEST_F(RegistrationTest, StepsMatchTheirPictures) {
  for (const char* profile : {"phone", "plus"}) {
    useProfile(profile);
    auto step1 = std::make_shared<KSVRegistViewController>();
    push(step1);
    fill(step1->phoneNumberField(), "13912345678");
    expectScreen(std::string("register-number-") + profile + ".png");
    auto step2 = openStep2("13912345678", 1);
    // Moves the countdown to a known value, "59s", so the picture is the same on each run.
    advance(1000);
    // Five digits are one too few, so the picture shows the next button disabled.
    fill(step2->authcodeField(), "12345");
    expectScreen(std::string("register-code-") + profile + ".png");
    auto step3 = std::make_shared<KSVUserRegisterViewController>();
    push(step3);
    fill(step3->niknameField(), "ann");
    // Shows the banner directly, which gives the moved-down form without a request or a taken
    // nickname.
    step3->showPrompt("昵称已经存在");
    expectScreen(std::string("register-nickname-") + profile + ".png");
    navigation->popToRootViewController(false);
    settle();
  }
}

}  // namespace
