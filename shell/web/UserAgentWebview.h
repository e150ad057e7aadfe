#pragma once
// A bare page view, never shown, that reports the agent a new page view
// sends now: the registered process-wide "UserAgent" when there is one,
// else the page engine's own. The user-agent operations of KSVTool make a
// fresh one each time they read the agent. sharedManager() gives one shared
// instance, made on first use.

#include <memory>
#include <string>

#include "platform/native/WebView.h"

namespace kestrova::shell {

class UserAgentWebview : public platform::native::WebView {
 public:
  UserAgentWebview();
  static const std::shared_ptr<UserAgentWebview>& sharedManager();

  // The agent a new page view sends (with the tags as registered).
  std::string currentAgent() const;
};

}  // namespace kestrova::shell
