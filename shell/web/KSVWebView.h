#pragma once
// The page view of the shell's pages: a platform web view (which sends the
// process-wide user agent, with the tags the shown screens added).
// `isLoadingDontLoad` is the home screen's mark of a tab page that is
// loading. loadUrl loads the address as a plain request; webViewToNOBounces
// turns off the page's bounce; removeWebViewAllView takes the view out of
// its parent.

#include <string>

#include "platform/native/WebView.h"

namespace kestrova::shell {

class KSVWebView : public platform::native::WebView {
 public:
  explicit KSVWebView(platform::native::Rect frame);
  // Shares the page process of another page view (see WebView).
  KSVWebView(platform::native::Rect frame, const platform::native::WebView* sharesProcessWith);

  bool isLoadingDontLoad = false;

  void loadUrl(const std::string& url);
  void webViewToNOBounces() { bounces_ = false; }
  bool bounces() const { return bounces_; }
  void removeWebViewAllView() { removeFromSuperview(); }

 private:
  bool bounces_ = true;
};

}  // namespace kestrova::shell
