/*
 * Runs one page view laid over the key window: it places the view and a progress bar, decides
 * which navigations load, and reports page events to the bound context. open builds both views and
 * wires the page view's callbacks to this object; until then loading, showing and moving do
 * nothing and the getters answer false, 0 or empty. A navigation passes from onDecide to
 * shouldStartLoad, and the load callbacks then share loadFailed_ and progress_. The bar joins the
 * host only in show.
 */
#include "bridge/native/UIWebViewController.h"

#include <cmath>

#include "platform/core/RunLoop.h"
#include "platform/native/Color.h"
#include "platform/native/CookieStore.h"
#include "platform/native/URLCache.h"
#include "platform/native/Screen.h"
#include "platform/native/ViewController.h"
#include "platform/native/Window.h"

namespace kestrova::native {

namespace {

using platform::trace;
using platform::native::NavigationPolicy;
using platform::native::NavigationRequest;
using platform::native::Rect;
using platform::native::View;
using platform::native::WebView;

// With position 0, rfind can match at the start only, so a long address is not scanned through.
bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Falls back to the window itself when it has no root view controller. Without a key window it
// gives null, and open then builds a page view that joins nothing.
std::shared_ptr<View> keyHostView() {
  auto window = platform::native::Window::keyWindow();
  if (!window) return nullptr;
  if (auto root = window->rootViewController()) return root->view();
  return window;
}

}  // namespace

UIWebViewController& UIWebViewController::sharedManager() {
  // Shared so that its callbacks can be bound to it; lives as long as the process.
  static auto* instance = new std::shared_ptr<UIWebViewController>(std::make_shared<UIWebViewController>());
  return **instance;
}

void UIWebViewController::open(const std::string& tag, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (myWebView) removeWebView();
  auto host = keyHostView();
  host_ = host;
  myWebView = std::make_shared<MyWebView>(
      Rect{static_cast<double>(x), static_cast<double>(y), static_cast<double>(width), static_cast<double>(height)});
  myWebView->setDecisionHandler(platform::callable_mp(this, &UIWebViewController::onDecide));
  myWebView->setDidStartLoad(platform::callable_mp(this, &UIWebViewController::onStart));
  myWebView->setDidFinishLoad(platform::callable_mp(this, &UIWebViewController::onFinish));
  myWebView->setDidFailLoad(platform::callable_mp(this, &UIWebViewController::onFail));
  myWebView->setDidChangeProgress(platform::callable_mp(this, &UIWebViewController::onProgress));
  // Has to come after myWebView is made, or the tag would be stored without reaching the new page
  // view.
  setUserAgentTag(tag);
  // The page view joins the host on the next turn.
  std::weak_ptr<MyWebView> view = myWebView;
  std::weak_ptr<View> hostWeak = host;
  // Both views are held weakly, so a waiting turn keeps neither alive. The comparison covers two
  // openings in one turn: the first view is gone or no longer current when its callback runs, so
  // only the second is added.
  platform::RunLoop::main().post(platform::callable_fn(this, [view, hostWeak] {
    auto v = view.lock();
    auto h = hostWeak.lock();
    if (v && h && UIWebViewController::sharedManager().myWebView == v) h->addSubview(v);
  }));
  progress_ = 0;
  // The bar is not added to the host here; show does that. Its one child is the fill, which
  // placeProgress finds as the first subview.
  progressView = std::make_shared<View>();
  progressView->setBackgroundColor(platform::native::Color::clear());
  auto fill = std::make_shared<View>(Rect{0, 0, 0, kProgressHeight});
  fill->setBackgroundColor(platform::native::Color::rgb(0, 122, 255));
  progressView->addSubview(fill);
  placeProgress();
}

// The bar starts at x 0 and spans the screen's whole points, at the top edge of the page view,
// whatever that view's own x and width. At progress 0.4 on a 375-point screen the fill is 150
// wide.
void UIWebViewController::placeProgress() {
  if (!progressView || !myWebView) return;
  const double width = std::trunc(platform::native::Screen::mainBounds().width);
  progressView->setFrame({0, myWebView->frame().y, width, kProgressHeight});
  if (!progressView->subviews().empty())
    progressView->subviews().front()->setFrame({0, 0, width * progress_, kProgressHeight});
}

void UIWebViewController::setViewPort(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (!myWebView) return;
  myWebView->setViewPort(x, y, width, height);
  placeProgress();
}

void UIWebViewController::loadURL(const std::string& address) {
  if (!myWebView) return;
  if (startsWith(address, "javascript:")) {
    // Loading a script address runs it in the page, as the decision does.
    shouldStartLoad(address);
    // The script has already been run and the decision's result is not needed; going on to load
    // would hand the same address over a second time.
    return;
  }
  myWebView->load(address);
}

void UIWebViewController::reload() {
  if (myWebView) myWebView->reload();
}
void UIWebViewController::goBack() {
  if (myWebView) myWebView->goBack();
}
void UIWebViewController::goForward() {
  if (myWebView) myWebView->goForward();
}
void UIWebViewController::stopLoading() {
  if (myWebView) myWebView->stopLoading();
}

void UIWebViewController::show() {
  if (!myWebView) return;
  myWebView->show();
  progressView->setHidden(false);
  if (auto host = host_.lock()) {
    // Bringing the bar forward keeps it above the page view. It is added on the first show, and
    // again after onFail or removeWebView has taken it off.
    if (progressView->superview() == host)
      host->bringSubviewToFront(progressView);
    else
      host->addSubview(progressView);
  }
}

void UIWebViewController::close() {
  if (!myWebView) return;
  myWebView->close();
  progressView->setHidden(true);
}

void UIWebViewController::clearHistory() {
  // Every cookie, the shell's login cookies too; then the shared URL cache
  // is emptied and caches nothing more for the rest of the process.
  platform::native::CookieStore::shared().clear();
  auto& cache = platform::native::URLCache::sharedURLCache();
  cache.removeAllCachedResponses();
  cache.setDiskCapacity(0);
  cache.setMemoryCapacity(0);
}

bool UIWebViewController::canGoBack() const { return myWebView && myWebView->TocanGoBack(); }
bool UIWebViewController::canGoForward() const { return myWebView && myWebView->TocanGoForward(); }
int32_t UIWebViewController::getX() const { return myWebView ? myWebView->getX() : 0; }
int32_t UIWebViewController::getY() const { return myWebView ? myWebView->getY() : 0; }
int32_t UIWebViewController::getWidth() const { return myWebView ? myWebView->getWidth() : 0; }
int32_t UIWebViewController::getHeight() const { return myWebView ? myWebView->getHeight() : 0; }
std::string UIWebViewController::getTitle() const { return myWebView ? myWebView->title() : ""; }
std::string UIWebViewController::getUrl() const { return myWebView ? myWebView->getUrl() : ""; }
std::vector<std::string> UIWebViewController::getFrameOrigins() const {
  return myWebView ? myWebView->frameOrigins() : std::vector<std::string>{};
}
std::string UIWebViewController::getUserAgent() const { return myWebView ? myWebView->getUserAgent() : ""; }

void UIWebViewController::setUserAgentTag(const std::string& tag) {
  userAgent = tag;
  if (myWebView) myWebView->setUserAgentTag(tag);
}

// Both pointers stay set, so the getters still ask the same page view afterwards and a later show
// can put the bar back.
void UIWebViewController::removeWebView() {
  if (myWebView) myWebView->removeFromSuperview();
  if (progressView) progressView->removeFromSuperview();
  trace("removeWebView");
}

// An empty address loads without an event. For addresses that are not scripts the event goes out
// before the scheme is checked, so a refused one is reported too: "tel:123" sends locationChanging
// and then gives false.
bool UIWebViewController::shouldStartLoad(const std::string& address) {
  if (address.empty()) return true;
  if (startsWith(address, "javascript:")) {
    // The prefix reads as a statement label, so the whole text runs.
    if (myWebView) myWebView->evaluateScript(address, {});
    return true;
  }
  send(address, kStatusLocationChanging);
  return startsWith(address, "http:") || startsWith(address, "https:");
}

NavigationPolicy UIWebViewController::onDecide(WebView& view, const NavigationRequest& request) {
  const std::string address = request.mainFrame ? request.url : view.url();
  return shouldStartLoad(address) ? NavigationPolicy::Allow : NavigationPolicy::Refuse;
}

void UIWebViewController::onStart(WebView&) { loadFailed_ = false; }

void UIWebViewController::onFinish(WebView&) {
  // The end that follows a failure is swallowed once and clears the mark, so the next load that
  // succeeds reports "finished" again.
  if (loadFailed_) {
    loadFailed_ = false;
    return;
  }
  send("finished", kStatusComplete);
}

void UIWebViewController::onFail(WebView&, const platform::native::LoadError&) {
  loadFailed_ = true;
  if (progressView) progressView->removeFromSuperview();
  send("ReceivedHttpError", kStatusError);
}

void UIWebViewController::onProgress(WebView&, double progress) {
  progress_ = progress;
  placeProgress();
}

// Events are dropped while no context is bound. The first text carries the detail and the second
// the kind, as in "finished" with kStatusComplete.
void UIWebViewController::send(const std::string& code, const std::string& level) const {
  if (!freContext) return;
  FREDispatchStatusEventAsync(freContext, reinterpret_cast<const uint8_t*>(code.c_str()),
                              reinterpret_cast<const uint8_t*>(level.c_str()));
}

}  // namespace kestrova::native
