#pragma once
// The one controller (process-wide, sharedManager()) of the page view laid
// over the stage. It opens the page view on the key window's root view (a
// new opening replaces the old view), decides which navigations load, and
// sends the status events of the "webview" context to `freContext`:
//   "locationChanging" / address  every navigation with a non-empty address
//                                 that is not "javascript:", before deciding
//   "complete" / "finished"       a load finished
//   "error" / "ReceivedHttpError" a load failed (the progress bar goes too)
// Decision: "javascript:" addresses run as script in the page; "http:" and
// "https:" load; every other scheme is refused. Loading a "javascript:"
// address goes through the same decision, so it runs in the page and leaves
// the page where it is.
//
// Rectangles here are whole points. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bridge/native/MyWebView.h"
#include "platform/core/Object.h"
#include "platform/extension/NativeInterface.h"

namespace kestrova::native {

class UIWebViewController : public platform::Object {
 public:
  static constexpr const char* kStatusLocationChanging = "locationChanging";
  static constexpr const char* kStatusComplete = "complete";
  static constexpr const char* kStatusError = "error";
  static constexpr double kProgressHeight = 2;

  static UIWebViewController& sharedManager();

  std::shared_ptr<MyWebView> myWebView;
  FREContext freContext = nullptr;
  std::shared_ptr<platform::native::View> progressView;
  std::string userAgent;

  void open(const std::string& tag, int32_t x, int32_t y, int32_t width, int32_t height);
  void setViewPort(int32_t x, int32_t y, int32_t width, int32_t height);
  void loadURL(const std::string& address);
  void reload();
  void goBack();
  void goForward();
  void stopLoading();
  void show();
  void close();
  void clearHistory();
  bool canGoBack() const;
  bool canGoForward() const;
  int32_t getX() const;
  int32_t getY() const;
  int32_t getWidth() const;
  int32_t getHeight() const;
  // Evaluates "document.title" in the page; the page engine answers on a
  // later turn, so this gives the title the engine reports now.
  std::string getTitle() const;
  std::string getUrl() const;
  // The origins of the documents in the page's frames ("scheme://host[:port]",
  // "null" for an opaque one), the main document's included.
  std::vector<std::string> getFrameOrigins() const;
  std::string getUserAgent() const;
  std::string getLayerType() const { return ""; }
  void setUserAgentTag(const std::string& tag);
  void removeWebView();

  // The navigation decision for an address (the main document's); true to load.
  bool shouldStartLoad(const std::string& address);
  // The progress bar's fill, 0..1.
  double progress() const { return progress_; }

 private:
  platform::native::NavigationPolicy onDecide(platform::native::WebView& view,
                                              const platform::native::NavigationRequest& request);
  void onStart(platform::native::WebView& view);
  void onFinish(platform::native::WebView& view);
  void onFail(platform::native::WebView& view, const platform::native::LoadError& error);
  void onProgress(platform::native::WebView& view, double progress);
  void send(const std::string& code, const std::string& level) const;
  void placeProgress();

  std::weak_ptr<platform::native::View> host_;
  double progress_ = 0;
  // The load under way failed: the page engine's end of that load is no
  // finished page ("error" only, never "complete" after it).
  bool loadFailed_ = false;
};

}  // namespace kestrova::native
