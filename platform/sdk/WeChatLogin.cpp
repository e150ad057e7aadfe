/*
 * Plays the WeChat side in-process: sendAuthReq() posts the callback URL to the opener, and
 * handleOpenURL() recognises such a URL by its prefix and records it.
 */
#include "platform/sdk/WeChatLogin.h"

#include "platform/core/ProcessWide.h"
#include "platform/core/RunLoop.h"

namespace platform::sdk {

WeChatLogin& WeChatLogin::shared() {
  static WeChatLogin instance;
  static const bool registered =
      platform::ProcessWide::registerReset("WeChatLogin", [] { instance = WeChatLogin(); });
  (void)registered;
  return instance;
}

bool WeChatLogin::sendAuthReq(const std::string& scope, const std::string& state) {
  if (!installed_ || appId_.empty()) return false;
  requests_.push_back({scope, state});
  // Without an opener or an answer code the request still counts as sent, but no callback follows.
  if (opener_ && !answerCode_.empty()) {
    std::string url = appId_ + "://oauth?code=" + answerCode_ + "&state=" + state;
    URLOpener opener = opener_;
    // The opener is bound to the application's handler; it drops itself when that is gone.
    platform::RunLoop::main().post([opener, url] { opener(url); });
  }
  return true;
}

bool WeChatLogin::handleOpenURL(const std::string& url) {
  const std::string prefix = appId_ + "://";
  // An empty app id is refused as well, since its prefix would be just "://".
  if (appId_.empty() || url.rfind(prefix, 0) != 0) return false;
  handled_.push_back(url);
  return true;
}

}  // namespace platform::sdk
