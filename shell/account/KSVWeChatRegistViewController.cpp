/*
 * Lets a WeChat user confirm or change the proposed nickname and registers the account with it.
 * The creator sets the registration token and the name before the view loads; viewDidLoad copies
 * the name into the field, and textFieldChanged trims it and sets the button, both on appearance
 * and after each edit. A tap sends token and nickname, and onReply either shows a message or hands
 * the reply to completeSignIn.
 */
#include "shell/account/KSVWeChatRegistViewController.h"

#include "platform/native/Label.h"
#include "shell/account/AccountInput.h"
#include "shell/account/AccountReply.h"
#include "shell/account/AccountRequest.h"
#include "shell/account/AccountSignIn.h"

namespace kestrova::shell {

using namespace platform::native;

void KSVWeChatRegistViewController::viewDidLoad() {
  AccountFormScreen::viewDidLoad();
  createNavigationBar(std::nullopt);
  loadBackButton(platform::callable_mp(this, &KSVWeChatRegistViewController::backToVC));
  weChatField_ = KSVTextField::initWithCornerRadius(7, "请输入昵称(不少于2个字符)");
  // The name is copied only here, so a later setNeedname has no effect on the field, and once
  // viewDidDisappear has emptied it the proposal does not return.
  weChatField_->setText(needname_);
  weChatField_->setShouldChange(platform::callable_mp(this, &KSVWeChatRegistViewController::shouldChange));
weChatField_->setShouldReturn(platform::callable_mp(this, &KSVWeChatRegistViewController::textFieldShouldReturn));
  weChatField_->addTarget(platform::callable_mp(this, &KSVWeChatRegistViewController::textFieldChanged),
                          ControlEvent::EditingChanged);
  view()->addSubview(weChatField_);
  weChatButton_ =
      makeActionButton("完成注册", platform::callable_mp(this, &KSVWeChatRegistViewController::nextStepButtonClick));
  view()->addSubview(weChatButton_);
  loadAllViewFrame(0);
  setCanDo(true);
}

// The width is the button's, so this is right only after the button has been made and
// loadAllViewFrame has run.
Rect KSVWeChatRegistViewController::bannerFrame() const { return {10, 84, weChatButton_->frame().width, 60}; }

void KSVWeChatRegistViewController::loadAllViewFrame(int32_t shift) {
  const double W = screenWidth();
  weChatField_->setFrame({10, shift + 84.0, W - 20, 45});
  const double h = weChatField_->frame().height;
  // Layout can run again with another shift, so the padding is made only the first time: 11.25 by
  // 15 for a height of 45.
  if (!weChatField_->leftView()) weChatField_->setLeftView(std::make_shared<Label>(Rect{0, 0, h / 4, h / 3}));
  weChatButton_->setFrame({10, weChatField_->frame().maxY() + 30, W - 20, 45});
}

void KSVWeChatRegistViewController::viewWillAppear(bool animated) {
  AccountFormScreen::viewWillAppear(animated);
  // No edit has happened yet, so the proposed name is trimmed and the button set here: a name of
  // 30 characters is cut to 20.
  textFieldChanged();
  setCanDo(true);
}

void KSVWeChatRegistViewController::viewDidDisappear(bool animated) {
  weChatField_->setText("");
  weChatField_->resignFirstResponder();
  AccountFormScreen::viewDidDisappear(animated);
  setCanDo(true);
}

bool KSVWeChatRegistViewController::shouldChange(const std::string& replacement) {
  return AccountInput::acceptsReplacement(replacement);
}

void KSVWeChatRegistViewController::textFieldChanged() {
  if (AccountInput::characterCount(weChatField_->text()) > kNicknameCap)
    weChatField_->setText(AccountInput::firstCharacters(weChatField_->text(), kNicknameCap));
  setActionEnabled(*weChatButton_, AccountInput::characterCount(weChatField_->text()) >= 2);
}

void KSVWeChatRegistViewController::nextStepButtonClick() {
  postForm("connect/needreg",
           platform::Value::map({{"needRegTokenId", platform::Value(needRegTokenId_)},
                                 {"nickname", platform::Value(weChatField_->text())}}),
           &KSVWeChatRegistViewController::onReply, "注册失败！");
}

void KSVWeChatRegistViewController::onReply(const platform::Value& reply) {
  // The message is chosen by the reply's code, unlike the phone registration, which shows the
  // reply's own text.
  if (!AccountReply::succeeded(reply)) return showCodeMessage(reply);
  completeSignIn(reply, true);
}

void KSVWeChatRegistViewController::backToVC() { AccountSignIn::popHome(navigationController()); }

// The return key puts the keyboard away; nothing is sent.
bool KSVWeChatRegistViewController::textFieldShouldReturn(platform::native::TextField&) {
  weChatField_->resignFirstResponder();
  return true;
}

}  // namespace kestrova::shell
