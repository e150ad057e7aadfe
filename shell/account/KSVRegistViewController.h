#pragma once
// Registration step 1: a mobile number ("+86" stands before the field and
// is not sent), the agreement check box (its tag holds its state, checked
// at first), the agreement link and "下一步". The button is enabled exactly
// while the number matches the mobile pattern and the box is checked; the
// number is cut to 11 characters. A tap asks "user/do-send-authcode" with
// "mobile" and "count" (the requests sent so far from this screen, counted
// right after sending); while it runs the button ignores taps. Code "0"
// opens step 2 once (CanDo) with the number and the count; other codes
// show their message; a transport failure "请求失败，请重新请求！".

#include <cstdint>
#include <memory>

#include "platform/native/Button.h"
#include "shell/account/AccountFormScreen.h"
#include "shell/account/KSVAgreeButton.h"
#include "shell/account/KSVTextButton.h"
#include "shell/account/KSVTextField.h"
#include "shell/app/RequestError.h"

namespace kestrova::shell {

class KSVRegistViewController : public AccountFormScreen {
 public:
  static constexpr size_t kNumberCap = 11;

  void nextStepButtonClick();
  void agreeButton();
  void textButtonClick();
  void backToLogin();
  void textFieldChanged();

  const std::shared_ptr<KSVTextField>& phoneNumberField() const { return _phoneNumberField; }
  const std::shared_ptr<platform::native::Button>& nextStepButton() const { return _nextStepButton; }
  const std::shared_ptr<KSVAgreeButton>& agreeBox() const { return _agreeButton; }
  const std::shared_ptr<KSVTextButton>& textButton() const { return _textButton; }
  int32_t requestCount() const { return _requestCount; }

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
  void onReply(const platform::Value& reply);

  std::shared_ptr<KSVTextField> _phoneNumberField;
  std::shared_ptr<platform::native::Button> _nextStepButton;
  std::shared_ptr<KSVTextButton> _textButton;
  std::shared_ptr<KSVAgreeButton> _agreeButton;
  int32_t _requestCount = 0;
};

}  // namespace kestrova::shell
