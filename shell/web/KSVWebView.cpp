#include "shell/web/KSVWebView.h"

namespace kestrova::shell {

KSVWebView::KSVWebView(platform::native::Rect frame) : WebView(frame) {}

void KSVWebView::loadUrl(const std::string& url) { loadURL(url); }

}  // namespace kestrova::shell
