#pragma once
// Registration step 2: the SMS code. A line names the number the code went
// to; the code field (cut to 6 characters) carries the resend button at its
// right; "下一步" is enabled exactly for six digits and asks
// "user/do-check-authcode" ("mobile", "authcode"); code "0" opens step 3
// once (CanDo). While a request runs its button ignores taps.
//
// The countdown (named states): Counting — a one-second repeating timer,
// the resend button disabled and titled "<n>s" from "60s" down to "1s";
// after 60 seconds Idle — no timer, "重新发送", enabled. A tap in Idle
// goes to Requesting (disabled) and asks "user/do-send-authcode" with the
// count raised by one; an accepted resend starts Counting again, a refused
// or failed one shows its message and goes back to Idle, so the user can
// ask again. Disappearing stops the countdown (Idle).

#include <cstdint>
#include <memory>
#include <string>

#include "platform/native/Button.h"
#include "platform/native/Label.h"
#include "platform/native/Timer.h"
#include "shell/account/AccountFormScreen.h"
#include "shell/account/KSVAuthcodeButton.h"
#include "shell/account/KSVTextField.h"
#include "shell/app/RequestError.h"

namespace kestrova::shell {

class KSVAuthcodeViewController : public AccountFormScreen {
 public:
  enum class Countdown { Counting, Idle, Requesting };
  static constexpr int32_t kCountdownSeconds = 60;
  static constexpr size_t kCodeCap = 6;

  const std::string& phoneNumber() const { return phoneNumber_; }
  void setPhoneNumber(const std::string& phoneNumber) { phoneNumber_ = phoneNumber; }
  int32_t count() const { return count_; }
  void setCount(int32_t count) { count_ = count; }

  void twoNextStepButtonClick();
  void timeButtonClick();
  void backToRegist();
  void authcodeTextFieldChanged();

  Countdown countdown() const { return countdown_; }
  int32_t beginTime() const { return _beginTime; }
  const std::shared_ptr<platform::native::Label>& topLabel() const { return _topLabel; }
  const std::shared_ptr<KSVTextField>& authcodeField() const { return _authcodeberField; }
  const std::shared_ptr<KSVAuthcodeButton>& timeButton() const { return _timeButton; }
  const std::shared_ptr<platform::native::Button>& twoNextStepButton() const { return _twoNextStepButton; }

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
  void loadTimer();
  void textChange();
  void stopCountdown();
  void requestAutocode();
  void dealTextFieldRightView();
  void onResendReply(const platform::Value& reply);
  void onResendFailed(const RequestError& error);
  void onCheckReply(const platform::Value& reply);
  void onCheckFailed(const RequestError& error);

  std::string phoneNumber_;
  int32_t count_ = 0;
  std::shared_ptr<platform::native::Label> _topLabel;
  std::shared_ptr<KSVTextField> _authcodeberField;
  std::shared_ptr<KSVAuthcodeButton> _timeButton;
  std::shared_ptr<platform::native::Button> _twoNextStepButton;
  std::shared_ptr<platform::native::Timer> _timer;
  int32_t _beginTime = kCountdownSeconds;
  Countdown countdown_ = Countdown::Idle;
  bool checkRunning_ = false;
};

}  // namespace kestrova::shell
