/*
 * Passes agent reads on to the native UserAgent, gives the view an empty frame and builds the
 * shared instance in a function-local static.
 */
#include "shell/web/UserAgentWebview.h"

#include "platform/native/UserAgent.h"

namespace kestrova::shell {

UserAgentWebview::UserAgentWebview() : WebView(platform::native::Rect{}) {}

std::string UserAgentWebview::currentAgent() const {
  return platform::native::UserAgent::current();
}

const std::shared_ptr<UserAgentWebview>& UserAgentWebview::sharedManager() {
  static const auto shared = std::make_shared<UserAgentWebview>();
  return shared;
}

}  // namespace kestrova::shell
