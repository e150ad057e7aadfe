/*
 * Adapts the platform web view to whole-point frames, a tagged user agent and a remembered
 * address.
 */
#include "bridge/native/MyWebView.h"

#include <cmath>
#include <memory>

namespace kestrova::native {

namespace {

// Drops the fraction, so 10.9 gives 10 and -3.7 gives -3. The value must fit an int32_t.
int32_t whole(double points) { return static_cast<int32_t>(std::trunc(points)); }

}  // namespace

MyWebView::MyWebView(platform::native::Rect frame) : WebView(frame) {}

void MyWebView::setUserAgentTag(const std::string& tag) {
  // The engine's own agent, as a fresh page view reports it.
  auto probe = std::make_shared<platform::native::WebView>(platform::native::Rect{});
  // Starting from the probe's agent keeps tags from piling up: "A" followed by "B" leaves only "B"
  // at the end.
  urlAgent = probe->userAgent() + " " + tag;
  setCustomUserAgent(urlAgent);
}

// The qualifier is needed because the url field hides the base class's method of that name.
std::string MyWebView::getUrl() const { return WebView::url(); }

int32_t MyWebView::getX() const { return whole(frame().x); }
int32_t MyWebView::getY() const { return whole(frame().y); }
int32_t MyWebView::getWidth() const { return whole(frame().width); }
int32_t MyWebView::getHeight() const { return whole(frame().height); }

void MyWebView::setViewPort(int32_t x, int32_t y, int32_t width, int32_t height) {
  setFrame({static_cast<double>(x), static_cast<double>(y), static_cast<double>(width), static_cast<double>(height)});
}

void MyWebView::load(const std::string& address) {
  url = address;
  loadURL(address);
}

}  // namespace kestrova::native
