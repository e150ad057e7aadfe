#include "shell/web/KSVWebView.h"

#include <sstream>

#include "platform/native/UserDefaults.h"

namespace kestrova::shell {

KSVWebView::KSVWebView(platform::native::Rect frame) : WebView(frame) { applyProcessUserAgent(); }

std::string KSVWebView::engineForm(const std::string& agent) {
  std::string out;
  size_t start = 0;
  while (start <= agent.size()) {
    size_t end = agent.find(' ', start);
    if (end == std::string::npos) end = agent.size();
    std::string word = agent.substr(start, end - start);
    int depth = 0, slashes = 0;
    for (char c : word) {
      if (c == '(') ++depth;
      if (c == ')') --depth;
      if (c == '/' && depth == 0) ++slashes;
    }
    if (slashes > 1) word = "(" + word + ")";
    if (start > 0) out += ' ';
    out += word;
    start = end + 1;
  }
  return out;
}

void KSVWebView::applyProcessUserAgent() {
  auto agent = platform::native::UserDefaults::standardUserDefaults().stringForKey("UserAgent");
  if (!agent) return;
  const std::string engine = engineForm(*agent);
  if (engine != userAgent()) setCustomUserAgent(engine);
}

void KSVWebView::loadUrl(const std::string& url) {
  applyProcessUserAgent();
  loadURL(url);
}

}  // namespace kestrova::shell
