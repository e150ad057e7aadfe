/*
 * Holds the behaviour that account forms share, while a derived screen supplies the banner's
 * frame, the shift and the layout. The banner pointer and MyY_ change together: showPrompt sets
 * them up and removePrompt clears both, each laying the form out again. A request passes from
 * beginRequest to either a reply or failurePrompt, and both routes release the guard first.
 * Sign-in replies end in completeSignIn, which leaves for home or falls back to the prompt.
 */
#include "shell/account/AccountFormScreen.h"

#include "platform/native/ImageView.h"
#include "platform/native/Screen.h"
#include "shell/account/AccountReply.h"
#include "shell/account/AccountSignIn.h"
#include "shell/app/BundleImage.h"

namespace kestrova::shell {

using namespace platform::native;

double AccountFormScreen::screenWidth() const { return Screen::mainBounds().width; }

void AccountFormScreen::createNavigationBar(const std::optional<std::string>& title) {
  auto strip = std::make_shared<View>(Rect{0, 0, screenWidth(), 20});
  strip->setBackgroundColor(barColor());
  view()->addSubview(strip);
  std::shared_ptr<ImageView> logo;
  // With a title the logo stays null and is passed on that way, so the bar gets one or the other.
  if (!title) logo = std::make_shared<ImageView>(Rect{0, 0, 100, 100}, BundleImage::imageWithBundleName("toplogo"));
  if (logo) logo->setContentMode(ContentMode::AspectFit);
  createMyNavigationBarWithBgImageName(std::nullopt, title, logo, {}, {}, {}, barColor(),
                                       title ? std::optional<Color>(Color::white()) : std::nullopt,
                                       Font::boldSystem(15));
}

void AccountFormScreen::loadBackButton(Control::Action action) {
  view()->setBackgroundColor(Color::white());
  backButton_ = KSVButton::initWithFrame({10, 20, 44, 44}, "back", "返回", std::move(action));
  view()->addSubview(backButton_);
}

std::shared_ptr<Button> AccountFormScreen::makeActionButton(const std::string& title, Control::Action action) {
  auto button = std::make_shared<Button>(ButtonType::Custom);
  button->setTitle(title);
  button->setTitleFont(Font::system(20));
  button->addTarget(std::move(action), ControlEvent::TouchUpInside);
  // Goes through the helper so that the disabled state and the grey colour start out in step.
  setActionEnabled(*button, false);
  return button;
}

// The one place that changes both state and colour; calling setEnabled alone would leave the old
// colour showing.
void AccountFormScreen::setActionEnabled(Button& button, bool enabled) {
  button.setEnabled(enabled);
  button.setBackgroundColor(enabled ? enabledColor() : disabledColor());
}

void AccountFormScreen::showPrompt(const std::string& text) {
  // The banner must exist before setMyText dereferences it, and it is already in place when the
  // form is laid out.
  loadLoginPromptView();
  loadMyY();
  promptView_->setMyText(text);
}

void AccountFormScreen::loadLoginPromptView() {
  if (promptView_) return;
  promptView_ = KSVLoginPromptView::initWithView(bannerFrame(), Color::rgb(255, 255, 0), "", Color::black(),
                                                 Font::system(15));
  view()->addSubview(promptView_);
}

void AccountFormScreen::loadMyY() {
  // Nonzero means the form is already shifted, so a second message does not move it again.
  if (MyY_ != 0) return;
  // Stored before the layout call, so MyY() already gives the new shift while loadAllViewFrame
  // runs.
  MyY_ = bannerShift();
  loadAllViewFrame(MyY_);
}

void AccountFormScreen::removePrompt() {
  // Without a banner the form was not shifted, so a screen that never prompted is not laid out
  // again on disappearing.
  if (!promptView_) return;
  promptView_->removeFromSuperview();
  promptView_.reset();
  MyY_ = 0;
  loadAllViewFrame(0);
}

void AccountFormScreen::viewDidDisappear(bool animated) {
  RootViewController::viewDidDisappear(animated);
  removePrompt();
}

bool AccountFormScreen::takeCanDo() {
  if (!CanDo_) return false;
  CanDo_ = false;
  return true;
}

bool AccountFormScreen::beginRequest() {
  if (requestRunning_) return false;
  requestRunning_ = true;
  return true;
}

WRTRequestManager::Failure AccountFormScreen::failurePrompt(std::string text) {
  // The text moves into the closure because the failure arrives after the caller's string may be
  // gone.
  return platform::callable_fn(this, [this, text = std::move(text)](const RequestError&) {
    endRequest();
    showPrompt(text);
  });
}

void AccountFormScreen::showReplyMessage(const platform::Value& reply) {
  // An empty message leaves the screen as it is, including a banner already showing.
  if (std::string msg = AccountReply::message(reply); !msg.empty()) showPrompt(msg);
}

void AccountFormScreen::showCodeMessage(const platform::Value& reply) {
  // CodeToMsg has a fallback text, so even a reply without a code shows something.
  showPrompt(AccountReply::CodeToMsg(AccountReply::codeText(reply)));
}

void AccountFormScreen::completeSignIn(const platform::Value& reply, bool once) {
  // Returns before CanDo is touched, so a later successful attempt can still go home.
  if (AccountSignIn::store(reply) == AccountSignIn::Outcome::NoToken) return showPrompt(AccountSignIn::kNoTokenMessage);
  // When once is false the short circuit skips takeCanDo and leaves the guard as it was.
  if (!once || takeCanDo()) AccountSignIn::returnHome(navigationController());
}

}  // namespace kestrova::shell
