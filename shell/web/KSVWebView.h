#pragma once
// The page view of the shell's pages: a platform web view that sends the
// process-wide user agent (the registered "UserAgent" of the user defaults,
// with the tags the shown screens added) from when it is made and again at
// every loadUrl. `isLoadingDontLoad` is the home screen's mark of a tab page
// that is loading. loadUrl loads the address as a plain request;
// webViewToNOBounces turns off the page's bounce; removeWebViewAllView takes
// the view out of its parent.
//
// The page engine takes only agents of the HTTP grammar, where a product
// has at most one "/" ("QorMobileAddr/subweb/1.0" has two): such a product
// is sent inside a comment, "(QorMobileAddr/subweb/1.0)", so that its text
// still stands in the agent where pages and the site look for it.

#include <string>

#include "platform/native/WebView.h"

namespace kestrova::shell {

class KSVWebView : public platform::native::WebView {
 public:
  explicit KSVWebView(platform::native::Rect frame);

  bool isLoadingDontLoad = false;

  void loadUrl(const std::string& url);
  void webViewToNOBounces() { bounces_ = false; }
  bool bounces() const { return bounces_; }
  void removeWebViewAllView() { removeFromSuperview(); }

  // Puts the process-wide agent on the view, when one is registered.
  void applyProcessUserAgent();
  // The agent as the page engine takes it (see above).
  static std::string engineForm(const std::string& agent);

 private:
  bool bounces_ = true;
};

}  // namespace kestrova::shell
