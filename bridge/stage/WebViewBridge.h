#pragma once
// The web view control of the stage's web screens: a QorWebView with a
// two-way message bridge to the script of its page. A message is the JSON
// object {"method", "arguments", "callBack"} carried as Base64 of its UTF-8
// text.
//   page -> stage: the page navigates to SENDING_PROTOCOL + "[SWVData]" +
//     Base64; the native side refuses and reports the address, and the
//     bridge runs the handler registered under "method" with "arguments".
//     When the message names a "callBack" (an identifier path such as
//     "app.done", platform::ScriptName) and the handler returns a value, the page function of that
//     name is called with it.
//   stage -> page: call() loads "javascript:StageWebViewBridge.doCall('" +
//     Base64 + "')"; a callback given to call() is registered under
//     "[SWVMethod]" + the method's name and answers the page's reply once,
//     then it is removed.
// Messages are handled only while the page shown, and every frame in it, is
// http(s) on the host of the address last given to loadURL; any other page's
// messages are dropped.
//
// Made by create() (the native page view exists as soon as it returns).

#include <map>
#include <memory>
#include <string>

#include "bridge/stage/QorWebView.h"
#include "platform/core/Callable.h"
#include "platform/core/Value.h"

namespace kestrova::app {

class WebViewBridge : public QorWebView {
  PLATFORM_OBJECT(WebViewBridge)
 public:
  using Handler = platform::Callable<platform::Value(const platform::ValueList&)>;

  static constexpr const char* kDataMarker = "[SWVData]";
  static constexpr const char* kMethodPrefix = "[SWVMethod]";
  static bool isIPHONE();
  // "about:" on the phone, "tuoba:" elsewhere.
  static std::string SENDING_PROTOCOL();

  static std::shared_ptr<WebViewBridge> create();
  WebViewBridge();

  void createStageWebView() override;
  void call(const std::string& functionName, Handler callback, const platform::ValueList& arguments);
  void addCallback(const std::string& name, Handler handler);
  // One received message (its Base64 text).
  void parseCallBack(const std::string& base64);
  void setUserAgentTag(const std::string& tag);
  void setLayerType(int type);
  void onPause();
  void onResume();
  void setHide(bool hide);
  static bool pauseTimers();
  static bool resumeTimers();

  // The runtime's unescape: %XX and %uXXXX.
  static std::string unescape(const std::string& text);
  // The message object in a received Base64 text; null when the text is
  // not Base64 of a JSON object.
  [[nodiscard]] static platform::Value readMessage(const std::string& base64);
  // Whether the page shown belongs to the site of the address last loaded.
  bool isTrustedPage();

  const platform::Value& serializeObject() const { return _serializeObject; }

 protected:
  void initialize() override;

 private:
  void onLocationChanging(platform::Event& e);

  platform::Value _serializeObject = platform::Value(nullptr);
  std::map<std::string, Handler> _callBacks;
  std::map<std::string, bool> oneShot_;
  Handler _callBackFunction;
  platform::Value mUserAgentTag = platform::Value(nullptr);
  int mLayerType = 0;
};

}  // namespace kestrova::app
