#pragma once
// The "interactive" context: the road between the stage and the native shell.
//
// The stage calls its native functions to hand the window to the shell
// ("startMainActivity"), to leave its screen plainly ("finishAirActivity") or
// to share an exported video ("share"), to show a toast ("showToastText") and
// to write to the native log ("nativeLog"). The shell calls the methods below
// to show the stage over one of its screens and send it a request (a status
// event whose level is the request's name and whose code is the JSON text),
// and to ask the stage to close its screen.
//
// The stage's screen is its own view controller (`airViewController`, taken
// by "startMainActivity"): shown by pushing it onto the requesting screen's
// navigation controller, hidden by taking exactly it off again. A start
// request reaches the stage only when the stage was shown by it. Request
// texts are logged with their token hidden.
//
// Main thread only.

#include <memory>
#include <string>

#include "bridge/native/BaseContext.h"
#include "bridge/native/CommentViewRequest.h"
#include "bridge/native/InteractiveHost.h"
#include "platform/core/Object.h"

namespace kestrova::native {

class InteractiveContext : public BaseContext {
 public:
  static constexpr const char* CALL_START_PLAYER = "callStartAnimoraPlayerActivity";
  static constexpr const char* CALL_START_EDITOR = "callStartAnimoraEditorActivity";
  static constexpr const char* CALL_START_EXPORT = "callStartAnimoraExportActivity";
  static constexpr const char* CALL_FINISH = "callFinishAirActivity";
  static constexpr const char* DEBUG = "debug";

  static InteractiveContext& sharedManager();

  void setHost(std::shared_ptr<InteractiveHost> host) { host_ = std::move(host); }
  const std::shared_ptr<InteractiveHost>& host() const { return host_; }

  // The stage's own view controller, taken by "startMainActivity".
  platform::ObjectRef airViewController;
  // The shell screen that last showed the stage; the share flow runs on it.
  platform::ObjectRef forwardViewCortoller;

  // Pushes the stage onto viewController's navigation controller. True when
  // it was pushed (viewController then becomes `forwardViewCortoller`).
  bool startAirActivity(const platform::ObjectRef& viewController);
  void callStartAnimoraPlayerViewController(const platform::ObjectRef& viewController, const std::string& jsonStr);
  void callStartAnimoraEditorViewController(const platform::ObjectRef& viewController, const std::string& jsonStr);
  void callStartAnimoraExportViewController(const platform::ObjectRef& viewController, const std::string& jsonStr);
  // Asks the stage to back out of its screen; changes no view controller.
  void callFinishAirActivity();
  void debug(const std::string& text);

  // Native functions' work (the table's entries call these).
  void startMainActivity();
  void share(const std::string& weiboId, const std::string& token, const std::string& videoPath);
  void finishAirActivity();
  void showToastText(const std::string& text);
  void createCommentView(const CommentViewRequest& request);
  void removeCommentView();
  void nativeLog(const std::string& message);

  // The request text as it may be logged: every "token" value hidden.
  static std::string loggable(const std::string& jsonStr);

 private:
  InteractiveContext();
  void callStart(const char* name, const char* level, const platform::ObjectRef& viewController,
                 const std::string& jsonStr);
  void popStage();

  std::shared_ptr<InteractiveHost> host_;
};

}  // namespace kestrova::native
