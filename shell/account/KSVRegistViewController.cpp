/*
 * Collects a phone number, keeps the next-step button in step with what is entered, and hands over
 * to the code screen once the service accepts the request. The callbacks bound in viewDidLoad
 * drive it: typed text passes shouldChange and then reaches textFieldChanged, while a tap on the
 * box reaches agreeButton, and both handlers settle whether the next-step button is enabled. That
 * button posts the form and the reply arrives in onReply. The handlers share the box's tag, the
 * CanDo flag and the request counter.
 */
#include "shell/account/KSVRegistViewController.h"

#include "platform/native/Label.h"
#include "platform/native/NavigationController.h"
#include "shell/account/AccountInput.h"
#include "shell/account/AccountReply.h"
#include "shell/account/AccountRequest.h"
#include "shell/account/KSVAuthcodeViewController.h"
#include "shell/account/ServiceAgreementLink.h"
#include "shell/app/BundleImage.h"

namespace kestrova::shell {

using namespace platform::native;

void KSVRegistViewController::viewDidLoad() {
  AccountFormScreen::viewDidLoad();
  createNavigationBar(std::string("验证手机号码"));
  loadBackButton(platform::callable_mp(this, &KSVRegistViewController::backToLogin));

  _phoneNumberField = KSVTextField::initWithCornerRadius(7, "请输入手机号");
  _phoneNumberField->setShouldChange(platform::callable_mp(this, &KSVRegistViewController::shouldChange));
_phoneNumberField->setShouldReturn(platform::callable_mp(this, &KSVRegistViewController::textFieldShouldReturn));
  _phoneNumberField->addTarget(platform::callable_mp(this, &KSVRegistViewController::textFieldChanged),
                               ControlEvent::EditingChanged);
  // The divider sits at x = 60, just past the label's own width. The field measures only the
  // label, so its text starts at 60 plus the 6-point inset, which is 66.
  auto code = std::make_shared<Label>(Rect{0, 0, 60, 45});
  code->setText("+86");
  code->setFont(Font::system(20));
  code->setTextAlignment(TextAlignment::Center);
  code->setTextColor(disabledColor());
  auto divider = std::make_shared<View>(Rect{60, 0, 1, 45});
  divider->setBackgroundColor(disabledColor());
  code->addSubview(divider);
  _phoneNumberField->setLeftView(code);
  view()->addSubview(_phoneNumberField);

  _agreeButton = std::make_shared<KSVAgreeButton>();
  _agreeButton->setImage(BundleImage::imageWithBundleName("勾选"));
  // Image and tag are set as a pair here and in agreeButton. The image is only what the user sees,
  // so changing one without the other would show a wrong state.
  _agreeButton->setTag(KSVAgreeButton::kChecked);
  _agreeButton->addTarget(platform::callable_mp(this, &KSVRegistViewController::agreeButton),
                          ControlEvent::TouchUpInside);
  view()->addSubview(_agreeButton);
  _textButton = KSVTextButton::initLabelText("我已阅读并同意 ", "墨灵舍服务协议", Color{0, 0, 1, 1},
                                             platform::callable_mp(this, &KSVRegistViewController::textButtonClick));
  view()->addSubview(_textButton);
  _nextStepButton =
      makeActionButton("下一步", platform::callable_mp(this, &KSVRegistViewController::nextStepButtonClick));
  view()->addSubview(_nextStepButton);
  // Every view must exist by now, because loadAllViewFrame dereferences all four.
  loadAllViewFrame(0);
  setCanDo(true);
}

Rect KSVRegistViewController::bannerFrame() const { return {10, 74, screenWidth() - 20, 60}; }

// Each frame hangs on the one above. With shift 0 the field spans y 84 to 129, the button 149 to
// 194, and the agreement row starts at 194; with shift 60 all of them move down by 60. The box
// ends at x = 30, where the text begins.
void KSVRegistViewController::loadAllViewFrame(int32_t shift) {
  const double W = screenWidth();
  _phoneNumberField->setFrame({10, shift + 84.0, W - 20, 45});
  _nextStepButton->setFrame({10, _phoneNumberField->frame().maxY() + 20, W - 20, 45});
  _agreeButton->setFrame({10, _nextStepButton->frame().maxY(), 20, 30});
  _textButton->setGetFrame({_agreeButton->frame().maxX(), _nextStepButton->frame().maxY(), W - 60, 30});
}

void KSVRegistViewController::viewWillAppear(bool animated) {
  AccountFormScreen::viewWillAppear(animated);
  // The number may still be there when the user comes back from the next screen, so the button is
  // worked out again from the field and the box.
  textFieldChanged();
  // A successful reply has used up the flag. Without setting it again, a second request after
  // coming back would succeed but open nothing.
  setCanDo(true);
}

void KSVRegistViewController::viewDidDisappear(bool animated) {
  _phoneNumberField->resignFirstResponder();
  AccountFormScreen::viewDidDisappear(animated);
}

bool KSVRegistViewController::shouldChange(const std::string& replacement) {
  return AccountInput::acceptsReplacement(replacement);
}

// The cut comes before the pattern test, so the test sees the text that stays in the field: 12
// characters are first shortened to 11 and then judged.
void KSVRegistViewController::textFieldChanged() {
  if (AccountInput::characterCount(_phoneNumberField->text()) > kNumberCap)
    _phoneNumberField->setText(AccountInput::firstCharacters(_phoneNumberField->text(), kNumberCap));
  setActionEnabled(*_nextStepButton,
                   AccountInput::NSRegularMobile(_phoneNumberField->text()) && _agreeButton->isChecked());
}

// Unchecking always disables the button. Checking enables it only for a matching number; otherwise
// nothing needs doing, as the button is already disabled while the box is unchecked.
void KSVRegistViewController::agreeButton() {
  if (_agreeButton->isChecked()) {
    _agreeButton->setImage(BundleImage::imageWithBundleName("未勾选"));
    _agreeButton->setTag(KSVAgreeButton::kUnchecked);
    setActionEnabled(*_nextStepButton, false);
  } else {
    _agreeButton->setImage(BundleImage::imageWithBundleName("勾选"));
    _agreeButton->setTag(KSVAgreeButton::kChecked);
    if (AccountInput::NSRegularMobile(_phoneNumberField->text())) setActionEnabled(*_nextStepButton, true);
  }
}

void KSVRegistViewController::textButtonClick() {
  ServiceAgreementLink::open(navigationController());
}

void KSVRegistViewController::backToLogin() {
  if (auto nav = navigationController()) nav->popViewController(true);
}

// The count is put into the form before it is raised, so the first request carries "0" and the
// next "1". It rises only when postForm answers true.
void KSVRegistViewController::nextStepButtonClick() {
  if (postForm("user/do-send-authcode",
               platform::Value::map({{"mobile", platform::Value(_phoneNumberField->text())},
                                     {"count", platform::Value(std::to_string(_requestCount))}}),
               &KSVRegistViewController::onReply, "请求失败，请重新请求！"))
    ++_requestCount;
}

// A refused request returns before the flag is taken, so a later success can still open the next
// screen. After one request the count passed on is 1.
void KSVRegistViewController::onReply(const platform::Value& reply) {
  if (!AccountReply::succeeded(reply)) return showCodeMessage(reply);
  if (!takeCanDo()) return;
  auto step2 = std::make_shared<KSVAuthcodeViewController>();
  step2->setPhoneNumber(_phoneNumberField->text());
  step2->setCount(_requestCount);
  if (auto nav = navigationController()) nav->pushViewController(step2, true);
}

// The return key puts the keyboard away; nothing is sent.
bool KSVRegistViewController::textFieldShouldReturn(platform::native::TextField&) {
  _phoneNumberField->resignFirstResponder();
  return true;
}

}  // namespace kestrova::shell
