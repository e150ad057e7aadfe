/*
 * Turns method calls on a page view into named calls of its native context, and the context's
 * status events into runtime events. makeWebView opens the context, attaches the status listener
 * and puts the view in the pool; destroyWebView takes it out again and disposes it. The
 * mIsDisposed flag guards the public operations, since the context must not be called once it is
 * closed.
 */
#include "bridge/stage/WebViewExtension.h"

#include <algorithm>

#include "bridge/stage/LocationChangeEvent.h"
#include "platform/extension/StatusEvent.h"
#include "platform/runtime/ErrorEvent.h"
#include "platform/runtime/KeyboardEvent.h"
#include "platform/runtime/NativeApplication.h"

namespace kestrova::ane {

using platform::Value;

const platform::ClassInfo& WebViewExtension::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<WebViewExtension>("WebViewExtension", &BaseExtension::staticClassInfo()).build();
  return info;
}

std::vector<std::shared_ptr<WebViewExtension>>& WebViewExtension::_pools() {
  static auto* pool = new std::vector<std::shared_ptr<WebViewExtension>>();  // lives as long as the process
  return *pool;
}

std::vector<std::shared_ptr<WebViewExtension>>& WebViewExtension::pools() { return _pools(); }

std::shared_ptr<WebViewExtension> WebViewExtension::makeWebView(const std::string& userAgentTag, int x, int y,
                                                                int width, int height) {
  auto view = std::make_shared<WebViewExtension>(Passkey{}, userAgentTag, x, y, width, height);
  if (view->mExtension)
    view->mExtension->addEventListener(platform::StatusEvent::STATUS,
                                       platform::callable_mp(view.get(), &WebViewExtension::onStatusHandler));
  // The pool shares ownership, so the view outlives the caller's own pointer until destroyWebView
  // is called.
  _pools().push_back(view);
  return view;
}

void WebViewExtension::destroyWebView(const std::shared_ptr<WebViewExtension>& view) {
  auto& pool = _pools();
  auto it = std::find(pool.begin(), pool.end(), view);
  // A view that is not in the pool, such as one already destroyed, is left alone and not disposed
  // here.
  if (it == pool.end()) return;
  pool.erase(it);
  view->dispose();
}

WebViewExtension::WebViewExtension(Passkey, const std::string& userAgentTag, int x, int y, int width, int height) {
  mExtension = openContext(ContextType);
  contextOf(mExtension).call("createWebView", {Value(userAgentTag), Value(x), Value(y), Value(width), Value(height)});
}

Value WebViewExtension::call(const std::string& name, const platform::ValueList& args) {
  return contextOf(mExtension).call(name, args);
}

// Asks for the four numbers in separate calls and reads each as a 32-bit integer, so fractions
// given to setViewPort do not come back.
platform::Rectangle WebViewExtension::viewPort() {
  if (mIsDisposed) return {};
  const double x = call("getX").toInt32();
  const double y = call("getY").toInt32();
  const double w = call("getWidth").toInt32();
  const double h = call("getHeight").toInt32();
  return {x, y, w, h};
}

void WebViewExtension::setViewPort(const platform::Rectangle& r) {
  if (mIsDisposed) return;
  call("setViewPort", {Value(r.x), Value(r.y), Value(r.width), Value(r.height)});
}

std::string WebViewExtension::title() { return mIsDisposed ? "" : call("getTitle").toString(); }
std::string WebViewExtension::location() { return mIsDisposed ? "" : call("getUrl").toString(); }

std::vector<std::string> WebViewExtension::frameOrigins() {
  std::vector<std::string> origins;
  if (mIsDisposed) return origins;
  const std::string lines = call("getFrameOrigins").toString();
  for (size_t at = 0; at < lines.size();) {
    // find gives npos on the last line, which min turns into the text's end. For "a\n\nb" the ends
    // are 1, 2 and 4: "a" and "b" are kept, the empty line is skipped, and at = 5 ends the loop.
    const size_t end = std::min(lines.find('\n', at), lines.size());
    if (end > at) origins.push_back(lines.substr(at, end - at));
    at = end + 1;
  }
  return origins;
}

void WebViewExtension::setStage(const platform::ObjectRef& stage) {
  if (mIsDisposed) return;
  // Kept only for stage() to answer; the native side learns just whether there is a stage, through
  // "show" or "hide".
  mStage = stage;
  call(stage ? "show" : "hide");
}

bool WebViewExtension::isHistoryBackEnabled() { return !mIsDisposed && call("canGoBack").truthy(); }
bool WebViewExtension::isHistoryForwardEnabled() { return !mIsDisposed && call("canGoForward").truthy(); }

// A direction other than "top" or "bottom" sends nothing.
void WebViewExtension::assignFocus(const std::string& direction) {
  if (mIsDisposed) return;
  if (direction == "top") call("requestFocus", {Value(17)});
  else if (direction == "bottom") call("requestFocus", {Value(130)});
}

void WebViewExtension::loadURL(const std::string& url) {
  if (!mIsDisposed) call("loadUrl", {Value(url)});
}
void WebViewExtension::loadString(const std::string& text, const std::string& mimeType) {
  if (!mIsDisposed) call("loadData", {Value(text), Value(mimeType)});
}
void WebViewExtension::reload() {
  if (!mIsDisposed) call("reLoad");
}
void WebViewExtension::stop() {
  if (!mIsDisposed) call("stopLoading");
}
void WebViewExtension::historyBack() {
  if (!mIsDisposed) call("goBack");
}
void WebViewExtension::historyForward() {
  if (!mIsDisposed) call("goForward");
}
void WebViewExtension::clearHistory() {
  if (!mIsDisposed) call("clearHistory");
}
void WebViewExtension::onResume() {
  if (!mIsDisposed) call("onResume");
}
void WebViewExtension::onPause() {
  if (!mIsDisposed) call("onPause");
}
void WebViewExtension::pauseTimers() {
  if (!mIsDisposed) call("pauseTimers");
}
void WebViewExtension::resumeTimers() {
  if (!mIsDisposed) call("resumeTimers");
}
void WebViewExtension::setLayerType(int type) {
  if (!mIsDisposed) call("setLayerType", {Value(type)});
}
int WebViewExtension::getLayerType() { return mIsDisposed ? -1 : call("getLayerType").toInt32(); }
void WebViewExtension::setUserAgentTag(const std::string& tag) {
  if (!mIsDisposed) call("setUserAgentTag", {Value(tag)});
}
Value WebViewExtension::getUserAgent() {
  if (mIsDisposed) return Value(nullptr);
  Value v = call("getUserAgent");
  // An answer that is not text, including no value, becomes null, so callers have one case to
  // test.
  return v.isString() ? v : Value(nullptr);
}

// Calling it again does nothing. It does not touch the pool, so a pooled view should be ended
// through destroyWebView, or the pool would go on holding a disposed wrapper.
void WebViewExtension::dispose() {
  if (mIsDisposed) return;
  if (mExtension) {
    // The listener goes before the context closes, so a status sent while closing does not reach
    // this wrapper. The callable names the same object and method as in makeWebView, which is how
    // the registration is matched.
    mExtension->removeEventListener(platform::StatusEvent::STATUS,
                                    platform::callable_mp(this, &WebViewExtension::onStatusHandler));
    mExtension->dispose();
  }
  mIsDisposed = true;
}

// The level selects the event and the code carries its data. Levels not listed here are dropped.
void WebViewExtension::onStatusHandler(platform::Event& event) {
  auto& status = static_cast<platform::StatusEvent&>(event);
  const std::string& level = status.level();
  if (level == "complete") {
    platform::Event e("complete", false);
    dispatchEvent(e);
  } else if (level == "error") {
    // The text is empty and the id 0: the status code is not passed on, so listeners learn only
    // that loading failed.
    platform::ErrorEvent e("error", "", 0);
    dispatchEvent(e);
  } else if (level == LocationChangeEvent::LOCATION_CHANGE || level == LocationChangeEvent::LOCATION_CHANGING) {
    // The level doubles as the event type, and the code is the address, which the message bridge
    // reads from event.location.
    LocationChangeEvent e(level, status.code());
    dispatchEvent(e);
  } else if ((level == platform::KeyboardEvent::KEY_DOWN || level == platform::KeyboardEvent::KEY_UP) &&
             status.code() == "4") {
    platform::KeyboardEvent e(level, true, platform::KeyboardEvent::BACK);
    // Sent to the application, not to this wrapper, so back key listeners need not know the page
    // view. A "keyDown" with a code other than "4" produces nothing.
    platform::NativeApplication::nativeApplication()->dispatchEvent(e);
  }
}

}  // namespace kestrova::ane
