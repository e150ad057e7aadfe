#pragma once
// The login screen: an account (phone number or e-mail) and a password,
// the login and register buttons, the WeChat sign-in (shown only while the
// WeChat app is installed) and the agreement line. One shared instance
// (shardManager); every visit starts with empty fields and no banner.
//
// Login: empty fields are named in the banner and nothing is sent; else
// "user/do-login" with "loginName" and "password". While that request runs
// the login button ignores taps. A reply with code "0" signs in (token
// record, cookies, home screen and "登录成功"); one without a token shows
// "登录失败请重新登录"; other codes show the reply's message without markup;
// a transport failure "登录失败!".
//
// WeChat: each request gets a fresh unguessable state, kept as the pending
// request until an answer with that state is taken (takeWeChatState), so
// one answer is used once.

#include <memory>
#include <optional>
#include <string>

#include "platform/native/Button.h"
#include "shell/account/AccountFormScreen.h"
#include "shell/account/KSVLineLabel.h"
#include "shell/account/KSVTextButton.h"
#include "shell/account/KSVTextField.h"
#include "shell/app/RequestError.h"

namespace kestrova::shell {

class KSVLoginViewController : public AccountFormScreen {
 public:
  static constexpr const char* kWeChatScope = "snsapi_userinfo";
  static constexpr size_t kPasswordCap = 32;

  static const std::shared_ptr<KSVLoginViewController>& shardManager();

  void backToVC();
  void loginButtonClick();
  void registButtonClick();
  void weChatLoginButton();
  void textButtonClick();

  // The pending WeChat request's state, if any.
  const std::optional<std::string>& weChatState() const { return weChatState_; }
  // True, clearing the pending request, when `state` is its state.
  bool takeWeChatState(const std::string& state);

  const std::shared_ptr<KSVTextField>& accountField() const { return accountField_; }
  const std::shared_ptr<KSVTextField>& passwordTextField() const { return passwordTextField_; }
  const std::shared_ptr<platform::native::Button>& loginButton() const { return loginButton_; }
  const std::shared_ptr<platform::native::Button>& registButton() const { return registButton_; }
  const std::shared_ptr<KSVLineLabel>& weChatImageView() const { return weChatImageView_; }
  const std::shared_ptr<platform::native::Button>& weChatButton() const { return weChatButton_; }
  const std::shared_ptr<KSVTextButton>& textButton() const { return textButton_; }

 protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  platform::native::Rect bannerFrame() const override;
  int32_t bannerShift() const override { return 60; }
  void loadAllViewFrame(int32_t shift) override;

 private:
  bool shouldChange(const std::string& replacement);
  bool textFieldShouldReturn(platform::native::TextField& field);
  void registerTextFieldChanged();
  void dealLoginTextFieldLeftView();
  void showWeChatPart();
  void onLoginReply(const platform::Value& reply);

  std::shared_ptr<KSVTextField> accountField_;
  std::shared_ptr<KSVTextField> passwordTextField_;
  std::shared_ptr<platform::native::Button> loginButton_;
  std::shared_ptr<platform::native::Button> registButton_;
  std::shared_ptr<KSVLineLabel> weChatImageView_;
  std::shared_ptr<platform::native::Button> weChatButton_;
  std::shared_ptr<KSVTextButton> textButton_;
  std::optional<std::string> weChatState_;
};

}  // namespace kestrova::shell
