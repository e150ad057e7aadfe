#pragma once
// The frame every account screen is built on: the red status strip and
// navigation bar (a title text, or the logo as title view), the white
// background, the back button at (10, 20, 44, 44), the action buttons'
// colours, the prompt banner with its shift of the form, and the
// navigation guard CanDo.
//
// Prompt pattern: showPrompt makes the banner on first need at the
// screen's bannerFrame(), shifts the form once by bannerShift() (laying it
// out again through loadAllViewFrame) and shows the text; a later message
// only replaces the text. When the screen disappears the banner goes and
// the form is laid out without the shift.
//
// Request guard: beginRequest/endRequest mark a screen's request running;
// while one runs, the screen's buttons ignore further taps. postForm sends a
// screen's form under the guard: the guard is released before the reply
// reaches the screen, and a transport failure releases it and shows the
// screen's failure text.
//
// Replies: a refusal shows the reply's message (without markup) or the
// message of its code; a sign-in reply ("0" with a token) signs in and
// returns home, without a token it shows the no-token prompt.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Callable.h"
#include "platform/native/Button.h"
#include "shell/account/AccountRequest.h"
#include "shell/account/KSVLoginPromptView.h"
#include "shell/app/KSVButton.h"
#include "shell/app/RootViewController.h"

namespace kestrova::shell {

class AccountFormScreen : public RootViewController {
 public:
  static platform::native::Color barColor() { return platform::native::Color::rgb(255, 94, 96); }
  static platform::native::Color enabledColor() { return platform::native::Color::rgb(246, 92, 88); }
  static platform::native::Color disabledColor() { return platform::native::Color::rgb(216, 216, 216); }

  // The prompt banner and the form's current shift (0 or bannerShift()).
  const std::shared_ptr<KSVLoginPromptView>& promptView() const { return promptView_; }
  int32_t MyY() const { return MyY_; }
  bool CanDo() const { return CanDo_; }
  bool requestRunning() const { return requestRunning_; }
  const std::shared_ptr<KSVButton>& backButton() const { return backButton_; }

  void showPrompt(const std::string& text);

 protected:
  // Status strip and bar: with a title the title text in white, without
  // one the logo "toplogo" in a 100 x 100 title view.
  void createNavigationBar(const std::optional<std::string>& title);
  void loadBackButton(platform::native::Control::Action action);
  // A plain button with the title in the system font at 20, disabled and grey.
  static std::shared_ptr<platform::native::Button> makeActionButton(const std::string& title,
                                                                    platform::native::Control::Action action);
  static void setActionEnabled(platform::native::Button& button, bool enabled);
  double screenWidth() const;

  virtual platform::native::Rect bannerFrame() const = 0;
  virtual int32_t bannerShift() const = 0;
  virtual void loadAllViewFrame(int32_t shift) = 0;

  void loadLoginPromptView();
  void loadMyY();
  void removePrompt();

  void viewDidDisappear(bool animated) override;

  // Navigation guard: true once, then false until set again.
  bool takeCanDo();
  void setCanDo(bool canDo) { CanDo_ = canDo; }
  // Request guard.
  bool beginRequest();
  void endRequest() { requestRunning_ = false; }
  // Sends the form (false: one is running, nothing sent).
  template <class Screen>
  bool postForm(const std::string& route, platform::Value params, void (Screen::*onReply)(const platform::Value&),
                std::string failureText) {
    if (!beginRequest()) return false;
    AccountRequest::post(route, std::move(params), platform::callable_fn(this, [this, onReply](const platform::Value& reply) {
                           endRequest();
                           (static_cast<Screen*>(this)->*onReply)(reply);
                         }),
                         failurePrompt(std::move(failureText)));
    return true;
  }
  // What a transport failure of a request does: the guard released, the text shown.
  WRTRequestManager::Failure failurePrompt(std::string text);

  // A refusal's message without markup (nothing when empty).
  void showReplyMessage(const platform::Value& reply);
  // The message of a refusal's code.
  void showCodeMessage(const platform::Value& reply);
  // A successful sign-in reply stored and the screen left for home (through
  // CanDo when `once`).
  void completeSignIn(const platform::Value& reply, bool once);

 private:
  std::shared_ptr<KSVButton> backButton_;
  std::shared_ptr<KSVLoginPromptView> promptView_;
  int32_t MyY_ = 0;
  bool CanDo_ = true;
  bool requestRunning_ = false;
};

}  // namespace kestrova::shell
