#pragma once
// Completes a sign-in through WeChat from WeChat's answer, a URL
// "<WeChat app id>://oauth?code=<code>&state=<state>" (the app id from the
// account settings). openURL takes the answer only when the login screen has
// a pending WeChat request whose state equals the answer's "state" (that
// request then ends, so an answer counts once) and the answer has a
// non-empty "code"; it then asks "connect/wechat" with the code.
//
// The reply: "needReg" "1" (text or number) opens the WeChat account
// registration screen with the registration token and the proposed
// nickname; otherwise the sign-in rule, returning to the home screen from
// the login screen's stack (or the key window's root stack once the login
// screen has gone) with "登录成功", or the alert
// "登录失败请重新登录" when the reply has no token. A refused sign-in shows
// its message in an alert, a transport failure "网络请求失败". Neither the
// code nor the reply is ever logged. One instance for the process.

#include <memory>
#include <string>

#include "platform/core/Callable.h"
#include "platform/core/Value.h"
#include "platform/native/NavigationController.h"
#include "shell/app/RequestError.h"

namespace kestrova::shell {

class KSVWeChatSignIn : public std::enable_shared_from_this<KSVWeChatSignIn> {
 public:
  static const std::shared_ptr<KSVWeChatSignIn>& shared();

  // True when the URL was a matching answer and the request went out.
  bool openURL(const std::string& url);
  // openURL of the shared instance as a call the application's URL handler
  // makes (bound to the instance).
  static platform::Callable<void(const std::string&)> answerHandler();

  // An alert with no title, the message and the single button "关闭".
  static void showAlert(const std::string& message);

 private:
  // The login screen's stack, or (the login screen gone) the key window's root stack.
  static std::shared_ptr<platform::native::NavigationController> homeNavigation();
  void onReply(const platform::Value& reply);
  void onFailed(const RequestError& error);
};

}  // namespace kestrova::shell
