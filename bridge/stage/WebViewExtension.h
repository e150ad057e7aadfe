#pragma once
// The stage's wrapper of one "webview" context: members become calls of the
// context's native functions and its status events become runtime events
// dispatched by the wrapper ("complete", "error" as an ErrorEvent,
// "locationChange" and "locationChanging" as LocationChangeEvent-s); a
// "keyDown" / "keyUp" status with code "4" becomes the back key's keyboard
// event on the native application. Making a wrapper opens the context and
// the native page view at once. After dispose every member answers its
// disposed value (an empty rectangle, "", false, -1, null) and calls nothing.
//
// The class side keeps the pool of wrappers made by makeWebView and not yet
// destroyed by destroyWebView.

#include <memory>
#include <string>
#include <vector>

#include "bridge/stage/BaseExtension.h"
#include "platform/core/Value.h"
#include "platform/runtime/Rectangle.h"

namespace kestrova::ane {

class WebViewExtension : public BaseExtension {
  PLATFORM_OBJECT(WebViewExtension)
  struct Passkey {};

 public:
  static constexpr const char* ContextType = "webview";
  static constexpr bool isSupported = true;

  static std::shared_ptr<WebViewExtension> makeWebView(const std::string& userAgentTag, int x, int y, int width,
                                                       int height);
  static void destroyWebView(const std::shared_ptr<WebViewExtension>& view);
  static std::vector<std::shared_ptr<WebViewExtension>>& pools();

  WebViewExtension(Passkey, const std::string& userAgentTag, int x, int y, int width, int height);

  platform::Rectangle viewPort();
  void setViewPort(const platform::Rectangle& r);
  std::string title();
  std::string location();
  // The origins of the documents in the page's frames, the main one's included.
  std::vector<std::string> frameOrigins();
  // Non-null: native "show"; null: native "hide".
  void setStage(const platform::ObjectRef& stage);
  const platform::ObjectRef& stage() const { return mStage; }
  bool isHistoryBackEnabled();
  bool isHistoryForwardEnabled();
  void assignFocus(const std::string& direction);
  void loadURL(const std::string& url);
  void loadString(const std::string& text, const std::string& mimeType);
  void reload();
  void stop();
  void historyBack();
  void historyForward();
  void clearHistory();
  void dispose();
  bool isDisposed() const { return mIsDisposed; }
  void onResume();
  void onPause();
  void pauseTimers();
  void resumeTimers();
  void setLayerType(int type);
  int getLayerType();
  void setUserAgentTag(const std::string& tag);
  // The agent text, or null.
  platform::Value getUserAgent();

 private:
  static std::vector<std::shared_ptr<WebViewExtension>>& _pools();
  void onStatusHandler(platform::Event& event);
  platform::Value call(const std::string& name, const platform::ValueList& args = {});

  std::shared_ptr<platform::ExtensionContext> mExtension;
  bool mIsDisposed = false;
  platform::ObjectRef mStage;
};

}  // namespace kestrova::ane
