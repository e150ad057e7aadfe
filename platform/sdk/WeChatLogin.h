#pragma once
// The SDK for signing in through WeChat, as this platform has it: no
// WeChat app exists here, so the host plays it. Settings say whether the
// app counts as installed and which answer code it gives. An authorization
// request (scope and state) is recorded; when the app is installed and a
// URL opener is set (the application's URL handler), the answer arrives on
// a later turn of the main run loop as the callback URL
// "<app id>://oauth?code=<answer code>&state=<state>". handleOpenURL
// answers whether a URL is WeChat's (its scheme is the registered app id).
// The app id comes from the settings file, never from code. One instance
// for the process (reset by the test world).

#include <string>
#include <vector>

#include "platform/core/Callable.h"

namespace platform::sdk {

class WeChatLogin {
 public:
  struct AuthRequest {
    std::string scope;
    std::string state;
  };
  using URLOpener = platform::Callable<void(const std::string& url)>;

  static WeChatLogin& shared();

  void registerApp(const std::string& appId) { appId_ = appId; }
  const std::string& appId() const { return appId_; }
  void setInstalled(bool installed) { installed_ = installed; }
  bool isWXAppInstalled() const { return installed_; }
  void setAnswerCode(const std::string& code) { answerCode_ = code; }
  void setURLOpener(URLOpener opener) { opener_ = std::move(opener); }

  // False (nothing sent) when the app is not installed or no app id is registered.
  bool sendAuthReq(const std::string& scope, const std::string& state);
  bool handleOpenURL(const std::string& url);

  const std::vector<AuthRequest>& requests() const { return requests_; }
  const std::vector<std::string>& handledURLs() const { return handled_; }

 private:
  std::string appId_;
  bool installed_ = false;
  std::string answerCode_;
  URLOpener opener_;
  std::vector<AuthRequest> requests_;
  std::vector<std::string> handled_;
};

}  // namespace platform::sdk
