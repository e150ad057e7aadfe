#pragma once
// Registration step 3: a nickname (cut to 20 characters) and a password
// (secure, cut to 32); "完成" is enabled exactly for a nickname of at least
// 2 characters and a password of at least 6. A tap asks "user/do-register"
// with the number and the accepted code of step 2, the nickname and the
// password; while it runs the button ignores taps. Code "0" with a token
// signs in (cookies, token record) and, once (CanDo), returns to the home
// screen with "登录成功"; without a token it shows "登录失败请重新登录" and
// stores nothing. Other codes show the reply's message without markup (none
// when empty); a transport failure "注册失败！". Leaving the screen empties
// both fields. Neither field, nor the reply, is ever logged.

#include <memory>
#include <string>

#include "platform/native/Button.h"
#include "shell/account/AccountFormScreen.h"
#include "shell/account/KSVTextField.h"
#include "shell/app/RequestError.h"

namespace kestrova::shell {

class KSVUserRegisterViewController : public AccountFormScreen {
 public:
  static constexpr size_t kNicknameCap = 20;
  static constexpr size_t kPasswordCap = 32;

  const std::string& phoneNumber() const { return phoneNumber_; }
  void setPhoneNumber(const std::string& phoneNumber) { phoneNumber_ = phoneNumber; }
  const std::string& authocode() const { return authocode_; }
  void setAuthocode(const std::string& authocode) { authocode_ = authocode; }

  void registerClick();
  void backToRegist();
  void registerTextFieldChanged();

  const std::shared_ptr<KSVTextField>& niknameField() const { return _niknameField; }
  const std::shared_ptr<KSVTextField>& passwordField() const { return _passwordField; }
  const std::shared_ptr<platform::native::Button>& completeButton() const { return _completeButton; }

 protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  platform::native::Rect bannerFrame() const override;
  int32_t bannerShift() const override { return 70; }
  void loadAllViewFrame(int32_t shift) override;

 private:
  bool shouldChange(const std::string& replacement);
  bool textFieldShouldReturn(platform::native::TextField& field);
  void applyEnabling();
  void onReply(const platform::Value& reply);

  std::string phoneNumber_;
  std::string authocode_;
  std::shared_ptr<KSVTextField> _niknameField;
  std::shared_ptr<KSVTextField> _passwordField;
  std::shared_ptr<platform::native::Button> _completeButton;
};

}  // namespace kestrova::shell
