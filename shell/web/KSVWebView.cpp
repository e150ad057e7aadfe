/*
 * Builds the shell's page view, optionally sharing another view's page process, and hands
 * addresses to the platform loader.
 */
#include "shell/web/KSVWebView.h"

namespace kestrova::shell {

KSVWebView::KSVWebView(platform::native::Rect frame) : WebView(frame) {}

KSVWebView::KSVWebView(platform::native::Rect frame, const platform::native::WebView* sharesProcessWith)
    : WebView(frame, sharesProcessWith) {}

void KSVWebView::loadUrl(const std::string& url) { loadURL(url); }

}  // namespace kestrova::shell
