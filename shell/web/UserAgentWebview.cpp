#include "shell/web/UserAgentWebview.h"

#include "platform/native/UserDefaults.h"

namespace kestrova::shell {

UserAgentWebview::UserAgentWebview() : WebView(platform::native::Rect{}) {}

std::string UserAgentWebview::currentAgent() const {
  auto agent = platform::native::UserDefaults::standardUserDefaults().stringForKey("UserAgent");
  return agent ? *agent : userAgent();
}

const std::shared_ptr<UserAgentWebview>& UserAgentWebview::sharedManager() {
  static const auto shared = std::make_shared<UserAgentWebview>();
  return shared;
}

}  // namespace kestrova::shell
