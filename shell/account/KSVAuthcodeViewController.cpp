/*
 * Runs the SMS code step of registration: it checks the typed code with the server and lets the
 * user ask for a new one. Loading the view builds the field, the resend button and the next
 * button, then starts the countdown. countdown_ decides what a resend tap or a resend reply may
 * do, and stopCountdown() is the common way back to Idle. The code check runs independently of it,
 * guarded by checkRunning_, and its success pushes the next screen with the number and the code.
 */
#include "shell/account/KSVAuthcodeViewController.h"

#include "platform/native/NavigationController.h"
#include "shell/account/AccountInput.h"
#include "shell/account/AccountReply.h"
#include "shell/account/AccountRequest.h"
#include "shell/account/KSVUserRegisterViewController.h"

namespace kestrova::shell {

using namespace platform::native;

namespace {
const Color kOrange{1, 0.5, 0, 1};
}

void KSVAuthcodeViewController::viewDidLoad() {
  AccountFormScreen::viewDidLoad();
  stopCountdown();
  setCanDo(true);
  createNavigationBar(std::string("填写验证信息"));
  loadBackButton(platform::callable_mp(this, &KSVAuthcodeViewController::backToRegist));

  _authcodeberField = KSVTextField::initWithCornerRadius(7, "请输入验证码");
  _authcodeberField->setShouldChange(platform::callable_mp(this, &KSVAuthcodeViewController::shouldChange));
_authcodeberField->setShouldReturn(platform::callable_mp(this, &KSVAuthcodeViewController::textFieldShouldReturn));
  _authcodeberField->addTarget(platform::callable_mp(this, &KSVAuthcodeViewController::authcodeTextFieldChanged),
                               ControlEvent::EditingChanged);
  view()->addSubview(_authcodeberField);

  _topLabel = std::make_shared<Label>();
  // The number the code went to stands out in orange (its first occurrence).
  const std::string lead = "我们已经给您的手机号码";
  const std::string sentTo = lead + phoneNumber_ + "发送了一个验证信息。";
  std::vector<TextSpan> spans;
  // The span counts bytes, as std::string does: the lead is 11 characters of 3 bytes in UTF-8, so
  // an 11-digit number gives start 33 and length 11. An empty number gets no span.
  if (!phoneNumber_.empty()) spans.push_back({sentTo.find(phoneNumber_), phoneNumber_.size(), kOrange});
  _topLabel->setAttributedText(sentTo, std::move(spans));
  _topLabel->setTextColor(Color::rgb(151, 151, 151));
  _topLabel->setFont(Font::system(10));
  view()->addSubview(_topLabel);

  _twoNextStepButton =
      makeActionButton("下一步", platform::callable_mp(this, &KSVAuthcodeViewController::twoNextStepButtonClick));
  view()->addSubview(_twoNextStepButton);
  loadAllViewFrame(0);
  // This must follow loadAllViewFrame, because the left padding is computed from the field's
  // height: 45 / 4 gives 11.25 points.
  dealTextFieldRightView();
  loadTimer();
}

void KSVAuthcodeViewController::dealTextFieldRightView() {
  const double h = _authcodeberField->frame().height;
  _authcodeberField->setLeftView(std::make_shared<Label>(Rect{0, 0, h / 4, h}));
  _timeButton = std::make_shared<KSVAuthcodeButton>(Rect{0, 0, 80, 45});
  _timeButton->setTitleColor(kOrange);
  // The button is disabled during the whole countdown, so the disabled state needs the orange too.
  _timeButton->setTitleColor(kOrange, ControlState::Disabled);
  _timeButton->setTitleFont(Font::system(15));
  _timeButton->setTitle("60s");
  _timeButton->setEnabled(false);
  _timeButton->addTarget(platform::callable_mp(this, &KSVAuthcodeViewController::timeButtonClick),
                         ControlEvent::TouchUpInside);
  auto divider = std::make_shared<View>(Rect{0, 0, 1, 100});
  divider->setBackgroundColor(disabledColor());
  _timeButton->addSubview(divider);
  // Clipping cuts the 100-point divider down to the button's own height of 45.
  _timeButton->setClipsToBounds(true);
  _authcodeberField->setRightView(_timeButton);
}

Rect KSVAuthcodeViewController::bannerFrame() const { return {10, 74, screenWidth() - 20, 60}; }

// Stacks the views from the top, each placed from the one above. With shift 0 the label covers y
// 84 to 104, the field 124 to 169 and the button 189 to 234. The banner shift of 60 moves the
// label to 144, ten points below the banner's bottom edge at 134.
void KSVAuthcodeViewController::loadAllViewFrame(int32_t shift) {
  const double W = screenWidth();
  _topLabel->setFrame({10, shift + 84.0, W, 20});
  _authcodeberField->setFrame({10, _topLabel->frame().maxY() + 20, W - 20, 45});
  _twoNextStepButton->setFrame({10, _authcodeberField->frame().maxY() + 20, W - 20, 45});
}

void KSVAuthcodeViewController::viewWillAppear(bool animated) {
  AccountFormScreen::viewWillAppear(animated);
  // Run by hand so that the next button matches the text already in the field, with no edit
  // needed.
  authcodeTextFieldChanged();
  if (countdown_ != Countdown::Counting) _beginTime = kCountdownSeconds;
  // Allows one more push, so that a user who came back from step 3 can go there again.
  setCanDo(true);
}

void KSVAuthcodeViewController::viewDidDisappear(bool animated) {
  _authcodeberField->resignFirstResponder();
  AccountFormScreen::viewDidDisappear(animated);
  // Besides ending the timer this leaves Requesting, so a resend reply that arrives while the
  // screen is away is ignored by both handlers.
  stopCountdown();
}

bool KSVAuthcodeViewController::shouldChange(const std::string& replacement) {
  return AccountInput::acceptsReplacement(replacement);
}

// Cuts the text first and judges it afterwards, so the button's state belongs to what the field
// really holds: "1234567" becomes "123456" before the check.
void KSVAuthcodeViewController::authcodeTextFieldChanged() {
  if (AccountInput::characterCount(_authcodeberField->text()) > kCodeCap)
    _authcodeberField->setText(AccountInput::firstCharacters(_authcodeberField->text(), kCodeCap));
  setActionEnabled(*_twoNextStepButton, AccountInput::NSRegularauthcode(_authcodeberField->text()));
}

void KSVAuthcodeViewController::loadTimer() {
  // An older timer has to end first, or two would tick and the count would fall twice a second.
  if (_timer) _timer->invalidate();
  _beginTime = kCountdownSeconds;
  countdown_ = Countdown::Counting;
  _timer = Timer::scheduled(Seconds{1.0}, true, platform::callable_mp(this, &KSVAuthcodeViewController::textChange));
}

// Each tick shows the value it is about to store. The first one turns 60 into 59 and shows "59s",
// the 59th shows "1s", and the 60th reaches 0, where stopCountdown() replaces the "0s" title
// within the same call.
void KSVAuthcodeViewController::textChange() {
  _timeButton->setTitle(std::to_string(_beginTime - 1) + "s");
  if (_beginTime > 0) --_beginTime;
  if (_beginTime == 0) stopCountdown();
}

void KSVAuthcodeViewController::stopCountdown() {
  if (_timer) _timer->invalidate();
  _timer.reset();
  _beginTime = kCountdownSeconds;
  countdown_ = Countdown::Idle;
  // viewDidLoad calls this before the resend button has been made, so the pointer can be null.
  if (_timeButton) {
    _timeButton->setTitle("重新发送");
    _timeButton->setEnabled(true);
  }
}

void KSVAuthcodeViewController::timeButtonClick() {
  if (countdown_ != Countdown::Idle) return;
  // The state changes before the request goes out, so a second tap finds it no longer Idle, and
  // the reply handlers find the Requesting they expect.
  countdown_ = Countdown::Requesting;
  _timeButton->setEnabled(false);
  requestAutocode();
}

void KSVAuthcodeViewController::requestAutocode() {
  // The count rises with each attempt, including one that fails later: after setCount(1) the first
  // resend sends "2".
  ++count_;
  AccountRequest::post("user/do-send-authcode",
                       platform::Value::map({{"mobile", platform::Value(phoneNumber_)},
                                             {"count", platform::Value(std::to_string(count_))}}),
                       platform::callable_mp(this, &KSVAuthcodeViewController::onResendReply),
                       platform::callable_mp(this, &KSVAuthcodeViewController::onResendFailed));
}

void KSVAuthcodeViewController::onResendReply(const platform::Value& reply) {
  if (countdown_ != Countdown::Requesting) return;
  // loadTimer() leaves the button as it is; it is still disabled from the tap that began the
  // request.
  if (AccountReply::succeeded(reply)) return loadTimer();
  stopCountdown();
  showCodeMessage(reply);
}

void KSVAuthcodeViewController::onResendFailed(const RequestError& /*error*/) {
  if (countdown_ != Countdown::Requesting) return;
  stopCountdown();
  showPrompt("网络异常");
}

void KSVAuthcodeViewController::twoNextStepButtonClick() {
  // The method is public and can be called whatever the button's state, so the code is checked
  // again here.
  if (!AccountInput::NSRegularauthcode(_authcodeberField->text())) return;
  if (checkRunning_) return;
  // Held until either reply handler clears it, so just one check is under way at a time.
  checkRunning_ = true;
  AccountRequest::post("user/do-check-authcode",
                       platform::Value::map({{"mobile", platform::Value(phoneNumber_)},
                                             {"authcode", platform::Value(_authcodeberField->text())}}),
                       platform::callable_mp(this, &KSVAuthcodeViewController::onCheckReply),
                       platform::callable_mp(this, &KSVAuthcodeViewController::onCheckFailed));
}

void KSVAuthcodeViewController::onCheckReply(const platform::Value& reply) {
  checkRunning_ = false;
  if (!AccountReply::succeeded(reply)) return showCodeMessage(reply);
  // The permission to push is used up only by an accepted code; a refused one returns earlier and
  // can be tried again.
  if (!takeCanDo()) return;
  auto step3 = std::make_shared<KSVUserRegisterViewController>();
  step3->setPhoneNumber(phoneNumber_);
  step3->setAuthocode(_authcodeberField->text());
  if (auto nav = navigationController()) nav->pushViewController(step3, true);
}

void KSVAuthcodeViewController::onCheckFailed(const RequestError& /*error*/) {
  checkRunning_ = false;
  showPrompt("请求失败，请重新请求！");
}

void KSVAuthcodeViewController::backToRegist() {
  if (auto nav = navigationController()) nav->popViewController(true);
}

// The return key puts the keyboard away; nothing is sent.
bool KSVAuthcodeViewController::textFieldShouldReturn(platform::native::TextField&) {
  _authcodeberField->resignFirstResponder();
  return true;
}

}  // namespace kestrova::shell
