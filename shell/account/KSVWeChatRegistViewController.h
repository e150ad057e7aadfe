#pragma once
// Completes a WeChat sign-in for a WeChat user without an account: a
// nickname field (proposed: the WeChat nickname, set as it is; typing takes
// only the account filter's characters; cut to 20 characters) and
// "完成注册", enabled (red) from 2 characters on, else grey. A tap asks
// "connect/needreg" with the registration token and the nickname; while it
// runs the button ignores taps. Code "0" with a token signs in and, once
// (CanDo), returns home with "登录成功"; without a token
// "登录失败请重新登录"; other codes their table message; a transport failure
// "注册失败！". Back returns to the home screen.

#include <memory>
#include <string>

#include "platform/native/Button.h"
#include "shell/account/AccountFormScreen.h"
#include "shell/account/KSVTextField.h"
#include "shell/app/RequestError.h"

namespace kestrova::shell {

class KSVWeChatRegistViewController : public AccountFormScreen {
 public:
  static constexpr size_t kNicknameCap = 20;

  const std::string& needRegTokenId() const { return needRegTokenId_; }
  void setNeedRegTokenId(const std::string& token) { needRegTokenId_ = token; }
  const std::string& needname() const { return needname_; }
  void setNeedname(const std::string& name) { needname_ = name; }

  void backToVC();
  void nextStepButtonClick();
  void textFieldChanged();

  const std::shared_ptr<KSVTextField>& weChatField() const { return weChatField_; }
  const std::shared_ptr<platform::native::Button>& weChatButton() const { return weChatButton_; }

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
  void onReply(const platform::Value& reply);

  std::string needRegTokenId_;
  std::string needname_;
  std::shared_ptr<KSVTextField> weChatField_;
  std::shared_ptr<platform::native::Button> weChatButton_;
};

}  // namespace kestrova::shell
