#pragma once
// A UI control that puts the native page view (one WebViewExtension it
// owns) into the stage's display list: the native view's rectangle follows
// the control's place and size on the stage (sent when the size changes, at
// once and again 1 ms later), and the native view shows only while the
// control and all its ancestors are visible (checked every frame on the
// stage; hidden off the stage). The wrapper's "error" is re-dispatched as
// "error" with the ErrorEvent's text as data, "locationChange" and
// "complete" by type; isPageLoaded says whether the address last loaded
// has completed.

#include <memory>
#include <string>

#include "bridge/stage/WebViewExtension.h"
#include "platform/ui/Control.h"

namespace kestrova::app {

class QorWebView : public platform::ui::Control {
  PLATFORM_OBJECT(QorWebView)
 public:
  static constexpr const char* USER_AGENT_QOR_TAG = "QorMobile/1.1";
  static constexpr const char* USER_AGENT_QOR_TAG_SUBWEB = "QorMobile/subweb/1.1";
  static constexpr const char* USE_NATIVE_ERROR =
      "The useNative property may only be set before the WebView component validates for the first time.";
  static constexpr const char* STAGE_WEB_VIEW_NOT_SUPPORTED_ERROR =
      "The WebView component is supported only in the application runtime.";

  QorWebView();
  ~QorWebView() override;

  virtual void createStageWebView();
  void loadURL(const std::string& url);
  void loadString(const std::string& text, const std::string& mimeType);
  void stop();
  void reload();
  void historyBack();
  void historyForward();
  void clearHistory();
  // Null (Value) when there is no wrapper.
  platform::Value location();
  platform::Value title();
  bool isHistoryBackEnabled();
  bool isHistoryForwardEnabled();
  const std::string& url() const { return mUrl; }
  // The address last loaded has finished loading (its "complete" came and
  // no "error" since).
  bool isPageLoaded() const { return pageLoaded_; }
  bool useNative() const { return _useNative; }
  void setUseNative(bool value);
  void refreshViewPort();
  void dispose() override;

  const std::shared_ptr<ane::WebViewExtension>& webView() const { return stageWebView; }
  // The object handed to the wrapper as "the stage" while the view shows.
  static platform::ObjectRef nativeStage();

 protected:
  void draw() override;
  bool autoSizeIfNeeded();

  std::string mUrl;
  std::shared_ptr<ane::WebViewExtension> stageWebView;
  bool _useNative = false;

 private:
  void onAdded(platform::Event& e);
  void onRemoved(platform::Event& e);
  void onEnterFrame(platform::Event& e);
  void onWebError(platform::Event& e);
  void onWebEvent(platform::Event& e);
  void onRefreshTimer();

  double sentWidth_ = -1, sentHeight_ = -1;
  bool pageLoaded_ = false;
};

}  // namespace kestrova::app
