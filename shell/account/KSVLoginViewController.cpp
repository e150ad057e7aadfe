/*
 * Runs the login screen: sign-in with account and password, a WeChat request, and the ways to
 * registration and the service agreement. A login tap checks both fields and posts them, and a
 * successful reply goes on to completeSignIn(). The WeChat tap leaves a random state in
 * weChatState_, which takeWeChatState() later compares and uses up. The WeChat views are shown
 * only while the app is installed, so showWeChatPart() has to run before loadAllViewFrame(), which
 * closes the gap they leave.
 */
#include "shell/account/KSVLoginViewController.h"

#include <cstdio>
#include <random>

#include "platform/core/ProcessWide.h"
#include "platform/native/Label.h"
#include "platform/native/NavigationController.h"
#include "platform/sdk/WeChatLogin.h"
#include "shell/account/AccountInput.h"
#include "shell/account/AccountReply.h"
#include "shell/account/AccountRequest.h"
#include "shell/account/AccountSignIn.h"
#include "shell/account/KSVRegistViewController.h"
#include "shell/account/ServiceAgreementLink.h"
#include "shell/app/BundleImage.h"

namespace kestrova::shell {

using namespace platform::native;

namespace {

// Joins four random 32-bit numbers into 32 hexadecimal digits. The zero padding keeps the length
// constant, so 0x1f gives "0000001f", and each buffer of 9 holds eight digits and the terminator.
std::string freshState() {
  std::random_device device;
  std::string state;
  for (int i = 0; i < 4; ++i) {
    char part[9];
    std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(device()));
    state += part;
  }
  return state;
}

std::shared_ptr<Button> imageButton(const std::string& imageName, Control::Action action) {
  auto button = std::make_shared<Button>(ButtonType::Custom);
  button->setBackgroundImage(BundleImage::imageWithBundleName(imageName));
  button->addTarget(std::move(action), ControlEvent::TouchUpInside);
  return button;
}

}  // namespace

// Makes the shared screen on first use, and again on the first call after a reset. The result
// refers to the static pointer itself, so a caller that must keep the screen across a reset needs
// its own copy of the pointer.
const std::shared_ptr<KSVLoginViewController>& KSVLoginViewController::shardManager() {
  static std::shared_ptr<KSVLoginViewController> shared;
  static const bool registered = platform::ProcessWide::registerReset("KSVLoginViewController", [] { shared.reset(); });
  (void)registered;
  if (!shared) shared = std::make_shared<KSVLoginViewController>();
  return shared;
}

// Accepts a state once: a match clears it, so the same answer fails the second time. A wrong or
// empty state returns false and leaves the pending one waiting.
bool KSVLoginViewController::takeWeChatState(const std::string& state) {
  if (!weChatState_ || state.empty() || *weChatState_ != state) return false;
  weChatState_.reset();
  return true;
}

void KSVLoginViewController::viewDidLoad() {
  AccountFormScreen::viewDidLoad();
  createNavigationBar(std::nullopt);
  loadBackButton(platform::callable_mp(this, &KSVLoginViewController::backToVC));

  accountField_ = KSVTextField::initWithCornerRadius(7, "手机/Email");
  passwordTextField_ = KSVTextField::initWithCornerRadius(7, "密码");
  passwordTextField_->setSecureTextEntry(true);
  // Both fields share their handlers, which is why the handlers below deal with the two of them
  // and not with a sender.
  for (const auto& field : {accountField_, passwordTextField_}) {
    field->setShouldChange(platform::callable_mp(this, &KSVLoginViewController::shouldChange));
    field->setShouldReturn(platform::callable_mp(this, &KSVLoginViewController::textFieldShouldReturn));
    field->addTarget(platform::callable_mp(this, &KSVLoginViewController::registerTextFieldChanged),
                     ControlEvent::EditingChanged);
    view()->addSubview(field);
  }

  loginButton_ = imageButton("登录按钮", platform::callable_mp(this, &KSVLoginViewController::loginButtonClick));
  registButton_ = imageButton("注册按钮", platform::callable_mp(this, &KSVLoginViewController::registButtonClick));
  view()->addSubview(loginButton_);
  view()->addSubview(registButton_);

  weChatImageView_ = KSVLineLabel::initWithLebelText("第三方登录");
  weChatButton_ = imageButton("微信登陆按钮", platform::callable_mp(this, &KSVLoginViewController::weChatLoginButton));
  view()->addSubview(weChatImageView_);
  view()->addSubview(weChatButton_);
  textButton_ = KSVTextButton::initLabelText("注册登录完成表示您同意我们的", "墨灵舍服务协议", Color{0, 0, 1, 1},
                                             platform::callable_mp(this, &KSVLoginViewController::textButtonClick));
  view()->addSubview(textButton_);
  showWeChatPart();
  loadAllViewFrame(0);
}

void KSVLoginViewController::showWeChatPart() {
  const bool installed = platform::sdk::WeChatLogin::shared().isWXAppInstalled();
  weChatImageView_->setHidden(!installed);
  weChatButton_->setHidden(!installed);
}

Rect KSVLoginViewController::bannerFrame() const { return {20, 74, screenWidth() - 40, 60}; }

// Places the views from top to bottom. For a width of 320 and shift 0 the account field covers y
// 84 to 134 and the password 144 to 194. The two buttons are 130 wide, at x 25 and 165, and end at
// y 274.
void KSVLoginViewController::loadAllViewFrame(int32_t shift) {
  const double W = screenWidth();
  accountField_->setFrame({20, 84.0 + shift, W - 40, 50});
  passwordTextField_->setFrame({20, accountField_->frame().maxY() + 10, W - 40, 50});
  const double half = (W - 60) / 2;
  registButton_->setFrame({25, passwordTextField_->frame().maxY() + 20, half, 60});
  loginButton_->setFrame({registButton_->frame().maxX() + 10, registButton_->frame().y, half, 60});
  weChatImageView_->setFrame({30, loginButton_->frame().maxY(), W - 70, 40});
  // Must follow setFrame, because the divider lays out its caption and lines from the frame it has
  // at that moment.
  weChatImageView_->setLineColor("");
  weChatButton_->setFrame({30, weChatImageView_->frame().maxY(), weChatImageView_->frame().width, 40});
  // With the WeChat button hidden the agreement line moves up to the login button's bottom edge,
  // in the example from y 354 to 274.
  const double lineY = weChatButton_->isHidden() ? loginButton_->frame().maxY() : weChatButton_->frame().maxY();
  textButton_->setGetFrame({30, lineY, W - 60, 30});
  dealLoginTextFieldLeftView();
}

void KSVLoginViewController::dealLoginTextFieldLeftView() {
  for (const auto& field : {accountField_, passwordTextField_}) {
    const double h = field->frame().height;
    field->setFont(Font::system(h / 3));
    // Layout runs many times, so the padding is made only when the field has none; a height of 50
    // gives 12.5 points. The font size is set on each pass.
    if (!field->leftView()) field->setLeftView(std::make_shared<Label>(Rect{0, 0, h / 4, h}));
  }
}

void KSVLoginViewController::viewWillAppear(bool animated) {
  AccountFormScreen::viewWillAppear(animated);
  // WeChat can be installed or removed while the screen is away, so its views are checked again
  // and the layout follows.
  showWeChatPart();
  loadAllViewFrame(0);
}

void KSVLoginViewController::viewDidDisappear(bool animated) {
  // The shared instance outlives its time on screen, so the typed account and password are emptied
  // here. This also happens when the registration screen covers it.
  accountField_->setText("");
  passwordTextField_->setText("");
  accountField_->resignFirstResponder();
  passwordTextField_->resignFirstResponder();
  AccountFormScreen::viewDidDisappear(animated);
}

bool KSVLoginViewController::shouldChange(const std::string& replacement) {
  return AccountInput::acceptsReplacement(replacement);
}

// Only the password is cut to its cap, although edits of the account field arrive here too.
void KSVLoginViewController::registerTextFieldChanged() {
  if (AccountInput::characterCount(passwordTextField_->text()) > kPasswordCap)
    passwordTextField_->setText(AccountInput::firstCharacters(passwordTextField_->text(), kPasswordCap));
}

void KSVLoginViewController::loginButtonClick() {
  const bool hasAccount = !accountField_->text().empty();
  const bool hasPassword = !passwordTextField_->text().empty();
  // The account is checked first, so with both fields empty only its prompt appears. In either
  // case nothing is sent.
  if (!hasAccount) return showPrompt("请填写您的手机号...");
  if (!hasPassword) return showPrompt("请填写您的密码...");
  postForm("user/do-login",
           platform::Value::map({{"loginName", platform::Value(accountField_->text())},
                                 {"password", platform::Value(passwordTextField_->text())}}),
           &KSVLoginViewController::onLoginReply, "登录失败!");
}

void KSVLoginViewController::onLoginReply(const platform::Value& reply) {
  if (!AccountReply::succeeded(reply)) return showReplyMessage(reply);
  completeSignIn(reply, false);
}

void KSVLoginViewController::registButtonClick() {
  if (auto nav = navigationController()) nav->pushViewController(std::make_shared<KSVRegistViewController>(), true);
}

void KSVLoginViewController::textButtonClick() {
  ServiceAgreementLink::open(navigationController());
}

// Going back gives up the sign-in, so popHome() is used and a waiting destination is dropped.
void KSVLoginViewController::backToVC() { AccountSignIn::popHome(navigationController()); }

void KSVLoginViewController::weChatLoginButton() {
  std::string state = freshState();
  // Stored before the request is sent, so an answer finds it however early it comes. A second tap
  // replaces it, and an answer to the first then no longer matches. If the request is not sent, no
  // state stays pending.
  weChatState_ = state;
  if (!platform::sdk::WeChatLogin::shared().sendAuthReq(kWeChatScope, state)) weChatState_.reset();
}

// The return key puts the keyboard away; nothing is sent.
bool KSVLoginViewController::textFieldShouldReturn(platform::native::TextField&) {
  accountField_->resignFirstResponder();
  passwordTextField_->resignFirstResponder();
  return true;
}

}  // namespace kestrova::shell
