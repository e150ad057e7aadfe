#pragma once
// The page view laid over the stage: a platform web view that remembers the
// last address given to loadURL (`url`) and the full user agent built by the
// last setUserAgentTag (`urlAgent`: the engine's own agent, one blank, the
// tag; "" before the first tag). Its frame is in whole points; the getters
// truncate toward zero.

#include <cstdint>
#include <string>

#include "platform/native/WebView.h"

namespace kestrova::native {

class MyWebView : public platform::native::WebView {
 public:
  explicit MyWebView(platform::native::Rect frame);

  std::string url;
  std::string urlAgent;

  void setUserAgentTag(const std::string& tag);
  std::string getUserAgent() const { return urlAgent; }
  std::string getLayerType() const { return ""; }
  // The address of the main document of the current request; "" for none.
  std::string getUrl() const;
  int32_t getX() const;
  int32_t getY() const;
  int32_t getWidth() const;
  int32_t getHeight() const;
  void setViewPort(int32_t x, int32_t y, int32_t width, int32_t height);
  void load(const std::string& address);
  void close() { setHidden(true); }
  void show() { setHidden(false); }
  bool TocanGoBack() const { return canGoBack(); }
  bool TocanGoForward() const { return canGoForward(); }
};

}  // namespace kestrova::native
