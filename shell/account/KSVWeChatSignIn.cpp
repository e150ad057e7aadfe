#include "shell/account/KSVWeChatSignIn.h"

#include "platform/core/ProcessWide.h"
#include "platform/native/AlertView.h"
#include "platform/native/NavigationController.h"
#include "shell/account/AccountReply.h"
#include "shell/account/AccountRequest.h"
#include "shell/account/AccountSettings.h"
#include "shell/account/AccountSignIn.h"
#include "shell/account/KSVLoginViewController.h"
#include "shell/account/KSVWeChatRegistViewController.h"

namespace kestrova::shell {

namespace {

struct Answer {
  std::string code;
  std::string state;
  bool ok = false;
};

// The answer's host part must be "oauth" with a query; "code" and "state"
// are read by name.
Answer parseAnswer(const std::string& url, const std::string& appId) {
  Answer answer;
  const std::string scheme = appId + "://";
  if (appId.empty() || url.rfind(scheme, 0) != 0) return answer;
  std::string rest = url.substr(scheme.size());
  if (size_t end = rest.find("//"); end != std::string::npos) rest = rest.substr(0, end);
  size_t q = rest.find('?');
  if (q == std::string::npos || rest.substr(0, q) != "oauth") return answer;
  std::string query = rest.substr(q + 1);
  size_t start = 0;
  while (start <= query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    std::string pair = query.substr(start, end - start);
    if (size_t eq = pair.find('='); eq != std::string::npos) {
      std::string name = pair.substr(0, eq), value = pair.substr(eq + 1);
      if (name == "code" && answer.code.empty()) answer.code = value;
      if (name == "state" && answer.state.empty()) answer.state = value;
    }
    start = end + 1;
  }
  answer.ok = !answer.code.empty() && !answer.state.empty();
  return answer;
}

}  // namespace

const std::shared_ptr<KSVWeChatSignIn>& KSVWeChatSignIn::shared() {
  static std::shared_ptr<KSVWeChatSignIn> instance;
  static const bool registered = platform::ProcessWide::registerReset("KSVWeChatSignIn", [] { instance.reset(); });
  (void)registered;
  if (!instance) instance = std::make_shared<KSVWeChatSignIn>();
  return instance;
}

platform::Callable<void(const std::string&)> KSVWeChatSignIn::answerHandler() {
  const auto& instance = shared();
  return platform::callable_fn<void(const std::string&)>(instance.get(), [self = instance.get()](const std::string& url) {
    (void)self->openURL(url);
  });
}

bool KSVWeChatSignIn::openURL(const std::string& url) {
  Answer answer = parseAnswer(url, AccountSettings::current().weChatAppId);
  if (!answer.ok) return false;
  if (!KSVLoginViewController::shardManager()->takeWeChatState(answer.state)) return false;
  AccountRequest::post("connect/wechat", platform::Value::map({{"code", platform::Value(answer.code)}}),
                       platform::callable_mp(this, &KSVWeChatSignIn::onReply),
                       platform::callable_mp(this, &KSVWeChatSignIn::onFailed));
  return true;
}

void KSVWeChatSignIn::onReply(const platform::Value& reply) {
  if (!AccountReply::succeeded(reply)) {
    showAlert(AccountReply::CodeToMsg(AccountReply::codeText(reply)));
    return;
  }
  auto navigation = KSVLoginViewController::shardManager()->navigationController();
  platform::Value data = reply.get("data");
  if (data.isMap() && !data.get("needReg").isNullish() && data.get("needReg").toString() == "1") {
    auto screen = std::make_shared<KSVWeChatRegistViewController>();
    auto text = [&](const char* key) {
      platform::Value v = data.get(key);
      return v.isNullish() ? std::string() : v.toString();
    };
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

void KSVWeChatSignIn::onFailed(const RequestError& /*error*/) { showAlert("网络请求失败"); }

void KSVWeChatSignIn::showAlert(const std::string& message) {
  auto alert = std::make_shared<platform::native::AlertView>("", message, "关闭", std::vector<std::string>{});
  alert->show();
}

}  // namespace kestrova::shell
