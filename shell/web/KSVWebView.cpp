#include "shell/web/KSVWebView.h"

#include "platform/native/UserDefaults.h"

namespace kestrova::shell {

KSVWebView::KSVWebView(platform::native::Rect frame) : WebView(frame) { applyProcessUserAgent(); }

void KSVWebView::applyProcessUserAgent() {
  auto agent = platform::native::UserDefaults::standardUserDefaults().stringForKey("UserAgent");
  if (agent && *agent != userAgent()) setCustomUserAgent(*agent);
}

void KSVWebView::loadUrl(const std::string& url) {
  applyProcessUserAgent();
  loadURL(url);
}

}  // namespace kestrova::shell
