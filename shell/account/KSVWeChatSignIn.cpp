/*
 * Turns WeChat's callback URL into a sign-in or a registration screen. openURL parses the URL,
 * checks its state against the login screen's pending request and posts the code; onReply then
 * chooses between registration, an alert and the return home. The object keeps no data of its own:
 * the pending state lives in the login screen.
 */
#include "shell/account/KSVWeChatSignIn.h"

#include "platform/core/ProcessWide.h"
#include "platform/native/AlertView.h"
#include "platform/native/NavigationController.h"
#include "platform/native/Window.h"
#include "shell/account/AccountReply.h"
#include "shell/account/AccountRequest.h"
#include "shell/account/AccountSettings.h"
#include "shell/account/AccountSignIn.h"
#include "shell/account/KSVLoginViewController.h"
#include "shell/account/KSVWeChatRegistViewController.h"
#include "shell/account/WeChatAnswer.h"

namespace kestrova::shell {

const std::shared_ptr<KSVWeChatSignIn>& KSVWeChatSignIn::shared() {
  static std::shared_ptr<KSVWeChatSignIn> instance;
  // The static initialiser registers the reset once; after a reset the next call makes a new
  // instance. The returned reference is to the static pointer itself, so a caller that must
  // outlast a reset needs its own copy.
  static const bool registered = platform::ProcessWide::registerReset("KSVWeChatSignIn", [] { instance.reset(); });
  (void)registered;
  if (!instance) instance = std::make_shared<KSVWeChatSignIn>();
  return instance;
}

platform::Callable<void(const std::string&)> KSVWeChatSignIn::answerHandler() {
  const auto& instance = shared();
  // The lambda holds a plain pointer and does not keep the instance alive; after a reset a new
  // handler must be fetched to reach the new instance.
  return platform::callable_fn<void(const std::string&)>(instance.get(), [self = instance.get()](const std::string& url) {
    (void)self->openURL(url);
  });
}

bool KSVWeChatSignIn::openURL(const std::string& url) {
  std::optional<WeChatAnswer> answer = WeChatAnswer::parse(url, AccountSettings::current().weChatAppId);
  if (!answer) return false;
  // Taking the state uses it up, so this comes after parsing: a malformed URL leaves the pending
  // request in place.
  if (!KSVLoginViewController::shardManager()->takeWeChatState(answer->state)) return false;
  AccountRequest::post("connect/wechat", platform::Value::map({{"code", platform::Value(answer->code)}}),
                       platform::callable_mp(this, &KSVWeChatSignIn::onReply),
                       platform::callable_mp(this, &KSVWeChatSignIn::onFailed));
  return true;
}

void KSVWeChatSignIn::onReply(const platform::Value& reply) {
  if (!AccountReply::succeeded(reply)) {
    showAlert(AccountReply::CodeToMsg(AccountReply::codeText(reply)));
    return;
  }
  // Looked up when the reply arrives, as the login screen may have left its stack while the
  // request ran.
  auto navigation = homeNavigation();
  platform::Value data = reply.get("data");
  // Compared as text, so the number 1 and the text "1" both match. This stands before store, so
  // nothing from such a reply is stored.
  if (data.isMap() && !data.get("needReg").isNullish() && data.get("needReg").toString() == "1") {
    auto screen = std::make_shared<KSVWeChatRegistViewController>();
    auto text = [&](const char* key) {
      platform::Value v = data.get(key);
      return v.isNullish() ? std::string() : v.toString();
    };
    // Both values must be set before the push, because the screen copies the nickname when its
    // view loads.
    screen->setNeedRegTokenId(text("needRegTokenId"));
    screen->setNeedname(text("needRegNickname"));
    if (navigation) navigation->pushViewController(screen, true);
    return;
  }
  if (AccountSignIn::store(reply) == AccountSignIn::Outcome::NoToken) {
    showAlert(AccountSignIn::kNoTokenMessage);
    return;
  }
  AccountSignIn::returnHome(navigation);
}

std::shared_ptr<platform::native::NavigationController> KSVWeChatSignIn::homeNavigation() {
  if (auto navigation = KSVLoginViewController::shardManager()->navigationController()) return navigation;
  auto window = platform::native::Window::keyWindow();
  // The cast gives null when the root is not a navigation controller, so callers must expect null
  // here as well as without a key window.
  return window ? std::dynamic_pointer_cast<platform::native::NavigationController>(window->rootViewController())
                : nullptr;
}

void KSVWeChatSignIn::onFailed(const RequestError& /*error*/) { showAlert("网络请求失败"); }

void KSVWeChatSignIn::showAlert(const std::string& message) {
  auto alert = std::make_shared<platform::native::AlertView>("", message, "关闭", std::vector<std::string>{});
  alert->show();
}

}  // namespace kestrova::shell
