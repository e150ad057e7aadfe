/*
 * Builds the form that ends a phone registration and sends it to the account service. Every edit
 * is first offered to shouldChange, then trimmed by registerTextFieldChanged, and applyEnabling
 * sets the button from what is left. A tap runs registerClick, and its reply comes back to
 * onReply. The phone number and code come in through the setters and are read when the request is
 * built, so they must be set before the tap.
 */
#include "shell/account/KSVUserRegisterViewController.h"

#include "platform/native/Label.h"
#include "platform/native/NavigationController.h"
#include "shell/account/AccountInput.h"
#include "shell/account/AccountReply.h"
#include "shell/account/AccountRequest.h"
#include "shell/account/AccountSignIn.h"

namespace kestrova::shell {

using namespace platform::native;

void KSVUserRegisterViewController::viewDidLoad() {
  AccountFormScreen::viewDidLoad();
  createNavigationBar(std::string("填写昵称"));
  loadBackButton(platform::callable_mp(this, &KSVUserRegisterViewController::backToRegist));
  _niknameField = KSVTextField::initWithCornerRadius(7, "昵称(至少2字符)");
  _passwordField = KSVTextField::initWithCornerRadius(7, "密码(至少6位字母或数字)");
  _passwordField->setSecureTextEntry(true);
  // Both fields share the same handlers, which are not told which field changed; that is why
  // registerTextFieldChanged looks at both.
  for (const auto& field : {_niknameField, _passwordField}) {
    field->setShouldChange(platform::callable_mp(this, &KSVUserRegisterViewController::shouldChange));
    field->setShouldReturn(platform::callable_mp(this, &KSVUserRegisterViewController::textFieldShouldReturn));
    field->addTarget(platform::callable_mp(this, &KSVUserRegisterViewController::registerTextFieldChanged),
                     ControlEvent::EditingChanged);
    view()->addSubview(field);
  }
  _completeButton =
      makeActionButton("完成", platform::callable_mp(this, &KSVUserRegisterViewController::registerClick));
  view()->addSubview(_completeButton);
  // Needs both fields and the button to exist, and must come before the left views below, which
  // take their size from the laid-out field: a height of 50 gives a padding 12.5 wide.
  loadAllViewFrame(0);
  const double h = _niknameField->frame().height;
  for (const auto& field : {_niknameField, _passwordField})
    field->setLeftView(std::make_shared<Label>(Rect{0, 0, h / 4, h}));
  setCanDo(true);
}

Rect KSVUserRegisterViewController::bannerFrame() const { return {10, 74, screenWidth() - 20, 60}; }

// Only the nickname field uses the shift; the others hang off the frame above them and follow.
// With shift 0 the fields span 74 to 124 and 134 to 184 and the button 204 to 249; a shift of 70
// starts the first field at 144, 10 below the banner's end at 134.
void KSVUserRegisterViewController::loadAllViewFrame(int32_t shift) {
  const double W = screenWidth();
  _niknameField->setFrame({10, shift + 74.0, W - 20, 50});
  _passwordField->setFrame({10, _niknameField->frame().maxY() + 10, _niknameField->frame().width, 50});
  _completeButton->setFrame({10, _passwordField->frame().maxY() + 20, _passwordField->frame().width, 45});
}

void KSVUserRegisterViewController::viewWillAppear(bool animated) {
  AccountFormScreen::viewWillAppear(animated);
  // viewDidDisappear empties the fields without calling applyEnabling, so the button is brought in
  // line here.
  applyEnabling();
  setCanDo(true);
}

void KSVUserRegisterViewController::viewDidDisappear(bool animated) {
  // Runs also when another screen covers this one, so coming back shows an empty form and the
  // password does not stay in its field.
  _niknameField->setText("");
  _passwordField->setText("");
  _niknameField->resignFirstResponder();
  _passwordField->resignFirstResponder();
  AccountFormScreen::viewDidDisappear(animated);
  setCanDo(true);
}

bool KSVUserRegisterViewController::shouldChange(const std::string& replacement) {
  return AccountInput::acceptsReplacement(replacement);
}

void KSVUserRegisterViewController::registerTextFieldChanged() {
  // The cap is applied to the whole text after the edit, so pasting 25 characters leaves the first
  // 20. It must precede applyEnabling, which counts the trimmed texts.
  if (AccountInput::characterCount(_niknameField->text()) > kNicknameCap)
    _niknameField->setText(AccountInput::firstCharacters(_niknameField->text(), kNicknameCap));
  if (AccountInput::characterCount(_passwordField->text()) > kPasswordCap)
    _passwordField->setText(AccountInput::firstCharacters(_passwordField->text(), kPasswordCap));
  applyEnabling();
}

void KSVUserRegisterViewController::applyEnabling() {
  // The minimums 2 and 6 are also written in the fields' placeholder texts; change them together.
  setActionEnabled(*_completeButton, AccountInput::characterCount(_niknameField->text()) >= 2 &&
                                         AccountInput::characterCount(_passwordField->text()) >= 6);
}

void KSVUserRegisterViewController::registerClick() {
  postForm("user/do-register",
           platform::Value::map({{"mobile", platform::Value(phoneNumber_)},
                                 {"authcode", platform::Value(authocode_)},
                                 {"nickname", platform::Value(_niknameField->text())},
                                 {"password", platform::Value(_passwordField->text())}}),
           &KSVUserRegisterViewController::onReply, "注册失败！");
}

void KSVUserRegisterViewController::onReply(const platform::Value& reply) {
  if (!AccountReply::succeeded(reply)) return showReplyMessage(reply);
  completeSignIn(reply, true);
}

void KSVUserRegisterViewController::backToRegist() {
  if (auto nav = navigationController()) nav->popViewController(true);
}

// The return key puts the keyboard away; nothing is sent.
bool KSVUserRegisterViewController::textFieldShouldReturn(platform::native::TextField&) {
  _niknameField->resignFirstResponder();
  _passwordField->resignFirstResponder();
  return true;
}

}  // namespace kestrova::shell
