/*
 * Joins the stage and the native shell in both directions. A call from the stage enters through a
 * fre function, which takes the context from its data pointer and hands on to a method, and UI
 * work then goes to the host. Start requests from the shell pass through callStart, which shows
 * the stage's screen before it sends the status event. The two view controllers link these paths:
 * airViewController must be set, as startMainActivity does, before a start request can succeed,
 * and a successful one sets forwardViewCortoller, which share later gives to the host.
 */
#include "bridge/native/InteractiveContext.h"

#include <algorithm>
#include <cctype>

#include "bridge/native/CommentViewRequest.h"
#include "bridge/native/NativeArgs.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Value.h"

namespace kestrova::native {

namespace {

using platform::trace;

// The cast is unchecked, so the function data has to be a pointer to the InteractiveContext
// itself.
InteractiveContext& self(void* functionData) { return *static_cast<InteractiveContext*>(functionData); }

FREObject freStartMainActivity(FREContext, void* data, uint32_t, FREObject[]) {
  self(data).startMainActivity();
  return nullptr;
}

FREObject freSetResultActivity(FREContext, void*, uint32_t, FREObject[]) { return nullptr; }

FREObject freShare(FREContext, void* data, uint32_t argc, FREObject argv[]) {
  std::string weiboId, token, videoPath;  // an argument that is not a text reads as empty
  // The results of the three reads are ignored on purpose of the call: even with missing arguments
  // the share goes ahead, with empty texts in their place.
  NativeArgs::text(argc, argv, 0, &weiboId);
  NativeArgs::text(argc, argv, 1, &token);
  NativeArgs::text(argc, argv, 2, &videoPath);
  self(data).share(weiboId, token, videoPath);
  return nullptr;
}

FREObject freFinishAirActivity(FREContext, void* data, uint32_t, FREObject[]) {
  self(data).finishAirActivity();
  return nullptr;
}

FREObject freShowToastText(FREContext, void* data, uint32_t argc, FREObject argv[]) {
  std::string text;  // the duration (second argument) is not read
  if (NativeArgs::text(argc, argv, 0, &text)) self(data).showToastText(text);
  return nullptr;
}

FREObject freCreateCommentView(FREContext, void* data, uint32_t argc, FREObject argv[]) {
  // Arguments that do not make up a request end here, and the host is not asked for a view.
  if (auto request = CommentViewRequest::read("InteractiveContext", argc, argv)) self(data).createCommentView(*request);
  return nullptr;
}

FREObject freRemoveCommentView(FREContext, void* data, uint32_t, FREObject[]) {
  self(data).removeCommentView();
  return nullptr;
}

FREObject freNativeLog(FREContext, void* data, uint32_t argc, FREObject argv[]) {
  std::string message;
  if (NativeArgs::text(argc, argv, 0, &message)) self(data).nativeLog(message);
  return nullptr;
}

bool namesToken(const std::string& key) {
  std::string lower(key);
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char may hold in UTF-8 text.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.find("token") != std::string::npos;
}

// Walks maps and arrays recursively. A matching key loses its whole value, whatever its type:
// "userToken" and "TOKENS" both match, and a map under such a key is replaced rather than
// searched. Other scalar values are left as they are.
void hideTokens(platform::Value& v) {
  if (v.isMap()) {
    for (const std::string& key : v.keys()) {
      if (namesToken(key)) {
        v.set(key, platform::Value("***"));
      } else {
        // The nested value is not set back into its parent, so hiding at depth relies on a copied
        // Value referring to the same map or array.
        platform::Value member = v.get(key);
        hideTokens(member);
      }
    }
  } else if (v.isArray()) {
    for (size_t i = 0; i < v.length(); ++i) {
      platform::Value item = v.at(i);
      hideTokens(item);
    }
  }
}

}  // namespace

InteractiveContext& InteractiveContext::sharedManager() {
  static InteractiveContext* instance = nullptr;
  if (!instance) instance = new InteractiveContext();  // lives as long as the process
  return *instance;
}

InteractiveContext::InteractiveContext() {
  setFunctions({
      {"startMainActivity", freStartMainActivity},
      {"setResultActivity", freSetResultActivity},
      {"share", freShare},
      {"finishAirActivity", freFinishAirActivity},
      {"showToastText", freShowToastText},
      {"createCommentView", freCreateCommentView},
      {"removeCommentView", freRemoveCommentView},
      {"nativeLog", freNativeLog},
  });
}

void InteractiveContext::startMainActivity() {
  debug("startMainActivity");
  trace("airViewController前");
  if (host_) {
    // The root must be read before the next call, which replaces the window's root with the shell;
    // afterwards the stage's own controller could no longer be found this way.
    airViewController = host_->rootViewController();
    host_->featureORHomeToRoot();
  }
  trace("KSVChooseRoot后");
}

void InteractiveContext::share(const std::string& weiboId, const std::string& token, const std::string& videoPath) {
  debug("share");
  // The stage leaves first, so the share flow starts on the screen that had been underneath it.
  // That screen is null if no start request has yet succeeded.
  popStage();
  if (host_) host_->share(weiboId, token, videoPath, forwardViewCortoller);
}

void InteractiveContext::finishAirActivity() {
  trace("ane finishAirActivity begin");
  popStage();
  trace("ane finishAirActivity end");
}

void InteractiveContext::showToastText(const std::string& text) {
  if (host_) host_->showToastText(text);
}

void InteractiveContext::createCommentView(const CommentViewRequest& request) {
  if (host_) request.show(*host_, airViewController);
}

void InteractiveContext::removeCommentView() {
  if (host_) host_->removeCommentView();
}

void InteractiveContext::nativeLog(const std::string& message) { trace("InteractiveContext--nativeLog--" + message); }

bool InteractiveContext::startAirActivity(const platform::ObjectRef& viewController) {
  trace("startAirActivity begin");
  // Without an earlier startMainActivity there is no stage controller to push, so the request
  // fails here as it does for a null screen.
  if (!host_ || !viewController || !airViewController) return false;
  if (!host_->pushViewController(viewController, airViewController)) return false;
  // Set only after a successful push, so a refused request leaves the share flow on the screen
  // that last showed the stage.
  forwardViewCortoller = viewController;
  trace("startAirActivity end");
  return true;
}

void InteractiveContext::callStartAnimoraPlayerViewController(const platform::ObjectRef& viewController,
                                                              const std::string& jsonStr) {
  callStart("callStartAnimoraPlayerViewController", CALL_START_PLAYER, viewController, jsonStr);
}

void InteractiveContext::callStartAnimoraEditorViewController(const platform::ObjectRef& viewController,
                                                              const std::string& jsonStr) {
  callStart("callStartAnimoraEditorViewController", CALL_START_EDITOR, viewController, jsonStr);
}

void InteractiveContext::callStartAnimoraExportViewController(const platform::ObjectRef& viewController,
                                                              const std::string& jsonStr) {
  callStart("callStartAnimoraExportViewController", CALL_START_EXPORT, viewController, jsonStr);
}

// Shared path of the three start requests. name appears only in the log, while level is what the
// stage receives to tell the requests apart.
void InteractiveContext::callStart(const char* name, const char* level, const platform::ObjectRef& viewController,
                                   const std::string& jsonStr) {
  trace(std::string(name) + "--" + loggable(jsonStr));
  // The request goes to the stage only when its screen is now shown: a stage
  // running a screen nobody sees would keep the shell waiting for it.
  if (startAirActivity(viewController)) {
    // The stage gets the text unchanged, token included; only the logged copy has it hidden.
    dispatchStatusEvent(jsonStr, level);
  } else {
    trace(std::string(name) + ": the stage was not shown; request not sent");
  }
  trace(std::string(name) + " end");
}

void InteractiveContext::callFinishAirActivity() {
  trace("callFinishAirActivity begin");
  // The stage's screen stays up after this event. It is popped when the stage calls back through
  // finishAirActivity or share, the two callers of popStage.
  dispatchStatusEvent("{}", CALL_FINISH);
  trace("callFinishAirActivity end");
}

void InteractiveContext::debug(const std::string& text) { dispatchStatusEvent(text, DEBUG); }

void InteractiveContext::popStage() {
  // Exactly the stage's screen leaves, whatever is on top of it.
  if (host_ && airViewController) host_->popViewController(airViewController);
}

// Parses the text, hides the tokens and writes it out again, so {"token":"ab"} is logged with
// "***" in place of "ab". The result is meant for the log, since its layout may differ from the
// request's.
std::string InteractiveContext::loggable(const std::string& jsonStr) {
  try {
    platform::Value v = platform::Value::fromJson(jsonStr);
    hideTokens(v);
    return v.toJson();
  } catch (const std::exception&) {
    // Text that does not parse has no keys to go by, so a "token" anywhere in it, in either case,
    // withholds the whole text.
    return namesToken(jsonStr) ? std::string("<text not shown>") : jsonStr;
  }
}

}  // namespace kestrova::native
