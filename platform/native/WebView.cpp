/*
 * Wraps a WebKitGTK web view as a View, turning GLib signals and async completions into C++ calls.
 * The free functions recover the WebView from the signal's data pointer, convert the C arguments
 * and call an on... method, which updates state or runs the owner's handler. Loads by address and
 * by HTML meet in startLoad, which waits for the cookies and lets the newest request out; reload
 * and stopLoading discard one still waiting. Without a display widget_ stays null, so the code
 * tests it before touching the engine.
 */
#include "platform/native/WebView.h"

#include <webkit/webkit.h>

#include <algorithm>

#include "platform/native/GtkSupport.h"
#include "platform/native/URLCache.h"
#include "platform/native/UserAgent.h"
#include "platform/native/WebCookieSync.h"
#include "platform/native/WebSession.h"

namespace platform::native {

namespace {

// The data pointer is the bare this given to g_signal_connect. It holds no reference, so it is
// good just until the destructor disconnects the handlers.
WebView* viewOf(gpointer data) { return static_cast<WebView*>(data); }

gboolean decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
  // Returning FALSE leaves response decisions to WebKit's default handling. Besides, a response
  // decision is not a navigation decision, so the cast below would not fit it.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  NavigationRequest request;
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  request.url = uri ? uri : "";
  // Taken from the decision type: a navigation action gives true, a request for a new window gives
  // false.
  request.mainFrame = type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION;
  request.userGesture = webkit_navigation_action_is_user_gesture(action);
  if (viewOf(data)->onDecide(request)) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
  // TRUE tells WebKit that the decision has been made here, by use or ignore above, so its default
  // handler does not decide again.
  return TRUE;
}

void progressChanged(GObject*, GParamSpec*, gpointer data) { viewOf(data)->onProgress(); }

// Every frame's document tells its origin from a script world of its own:
// pages cannot reach that world's objects nor its message handler, so what
// arrives is the origin the engine gave the frame. A sandboxed frame (or one
// showing a data: address) runs no such script; its parent, watching its own
// frame elements, tells the opaque origin ("null") in its place.
constexpr const char* kFrameWorld = "kestrova-frames";
// The same name stands in kFrameScript and in the detail of the script-message-received signal
// connected in the constructor. The three must agree, or the messages never reach
// frameOriginReceived.
constexpr const char* kFrameHandler = "frameOrigin";
// Runs at document start, before the parser has added any frame elements, so the observer sees
// them as they come. Added nodes are searched with their descendants, and a change of sandbox or
// src has the frame looked at again. For example, sandbox="allow-scripts" posts "null", while
// sandbox="allow-scripts allow-same-origin" posts nothing here unless src is a data: address, as
// that frame's own script reports its origin.
constexpr const char* kFrameScript = R"JS((function () {
  var handler = window.webkit.messageHandlers.frameOrigin;
  handler.postMessage(String(window.location.origin));
  var opaque = function (frame) {
    var sandbox = frame.getAttribute("sandbox");
    if (sandbox !== null && !/(^|\s)allow-same-origin(\s|$)/i.test(sandbox)) return true;
    return /^\s*data:/i.test(frame.getAttribute("src") || "");
  };
  var look = function (node) {
    if (!node || node.nodeType !== 1) return;
    var frames = /^(IFRAME|FRAME)$/.test(node.nodeName) ? [node] : node.querySelectorAll("iframe, frame");
    for (var i = 0; i < frames.length; ++i) if (opaque(frames[i])) handler.postMessage("null");
  };
  new MutationObserver(function (changes) {
    changes.forEach(function (change) {
      if (change.type === "attributes") look(change.target);
      for (var i = 0; i < change.addedNodes.length; ++i) look(change.addedNodes[i]);
    });
  }).observe(document, {childList: true, subtree: true, attributes: true, attributeFilter: ["sandbox", "src"]});
})();)JS";

void frameOriginReceived(WebKitUserContentManager*, JSCValue* value, gpointer data) {
  if (!value || !jsc_value_is_string(value)) return;
  // The string is a fresh allocation that belongs to this function; onFrameOrigin copies what it
  // keeps, so it can be freed right after.
  char* origin = jsc_value_to_string(value);
  viewOf(data)->onFrameOrigin(origin ? origin : "null");
  g_free(origin);
}

void loadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) { viewOf(data)->onLoadEvent(event); }

gboolean loadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
  LoadError e;
  e.url = uri ? uri : "";
  if (error) {
    e.code = error->code;
    e.message = error->message ? error->message : "";
  }
  viewOf(data)->onLoadFailed(e);
  // FALSE lets WebKit go on with its own handling of the failure after the view's handler has been
  // told.
  return FALSE;
}

// Carries the callback across the asynchronous call. evaluateScript allocates it and scriptDone
// frees it; it has no pointer to the WebView, so the completion does not touch the view object.
struct ScriptCall {
  WebView::ScriptResult done;
};

void scriptDone(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<ScriptCall> call(static_cast<ScriptCall*>(data));
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  // Three outcomes reach the callback: an error gives no text and a message, undefined gives no
  // text and an empty message, and other values give text. So "a" arrives as a without quotes, 1 +
  // 1 as 2, and null as the text null.
  std::optional<std::string> text;
  std::string message;
  if (error) {
    message = error->message ? error->message : "script failed";
    g_clear_error(&error);
  } else if (value) {
    char* s = nullptr;
    if (jsc_value_is_string(value))
      s = jsc_value_to_string(value);
    else if (!jsc_value_is_undefined(value))
      s = jsc_value_to_json(value, 0);
    if (s) text = s;
    // Both conversions return memory that must go back through g_free, which also accepts null
    // when there was nothing to convert.
    g_free(s);
  }
  if (value) g_object_unref(value);
  if (call->done) call->done(text, message);
}

struct SnapshotCall {
  WebView::SnapshotResult done;
};

// A failed snapshot is reported as a null bitmap: the error's details are dropped, and the
// callback still runs once.
void snapshotDone(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<SnapshotCall> call(static_cast<SnapshotCall*>(data));
  GError* error = nullptr;
  GdkTexture* texture = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
  g_clear_error(&error);
  platform::BitmapDataRef pixels;
  if (texture) {
    const int w = gdk_texture_get_width(texture), h = gdk_texture_get_height(texture);
    if (w > 0 && h > 0) {
      // Starts out fully transparent; the download then fills it. The stride is passed along
      // because a bitmap row may be longer than four bytes times the width.
      pixels = platform::BitmapData::create(w, h, true, 0);
      // The default memory layout is premultiplied BGRA in native order, as the bitmap's.
      gdk_texture_download(texture, pixels->data(), static_cast<gsize>(pixels->stride()));
      // The pixels were written straight into the bitmap's memory, so it has to be told that they
      // changed.
      pixels->markDirty();
    }
    g_object_unref(texture);
  }
  if (call->done) call->done(pixels);
}

}  // namespace

WebView::WebView(Rect frame) : WebView(frame, nullptr) {}

WebView::WebView(Rect frame, const WebView* sharesProcessWith) : View(frame) {
  setBackgroundColor(Color::white());
  // Leaving here keeps widget_ and cookies_ null, the inert state that the other methods test for.
  if (!GtkSupport::available()) return;
  WebSession::applyCacheModel();
  WebKitNetworkSession* session = WebSession::current();
  // The related view lends its process only: settings and the user content
  // manager are this view's own (WebKit makes them when none are given).
  GtkWidget* related = sharesProcessWith ? sharesProcessWith->widget_ : nullptr;
  if (related) {
    WebKitSettings* settings = webkit_settings_new();
    WebKitUserContentManager* scripts = webkit_user_content_manager_new();
    widget_ = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", session, "related-view", related,
                                      "settings", settings, "user-content-manager", scripts, nullptr));
    // The web view took references of its own to both objects when it was built, so the local ones
    // are given back.
    g_object_unref(scripts);
    g_object_unref(settings);
  } else {
    widget_ = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", session, nullptr));
  }
  // A new GTK widget has a floating reference. Sinking it makes this object an owner, so the
  // widget outlives its removal from a parent until the destructor's unref.
  g_object_ref_sink(widget_);
  g_signal_connect(widget_, "decide-policy", G_CALLBACK(decidePolicy), this);
  g_signal_connect(widget_, "load-changed", G_CALLBACK(loadChanged), this);
  g_signal_connect(widget_, "load-failed", G_CALLBACK(loadFailed), this);
  g_signal_connect(widget_, "notify::estimated-load-progress", G_CALLBACK(progressChanged), this);
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(WEBKIT_WEB_VIEW(widget_));
  WebKitUserScript* frameScript =
      webkit_user_script_new_for_world(kFrameScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kFrameWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, frameScript);
  webkit_user_script_unref(frameScript);
  // Connected before the handler is registered, so that no message can arrive while nobody
  // listens.
  g_signal_connect(content, "script-message-received::frameOrigin", G_CALLBACK(frameOriginReceived), this);
  webkit_user_content_manager_register_script_message_handler(content, kFrameHandler, kFrameWorld);
  cookies_ = WebCookieSync::forManager(webkit_network_session_get_cookie_manager(session));
  applyProcessUserAgent();
}

// The signals are cut first. Stopping a load can emit load-failed, and onLoadFailed calls
// shared_from_this, which throws once the last shared owner is gone.
WebView::~WebView() {
  if (!widget_) return;
  g_signal_handlers_disconnect_by_data(widget_, this);
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(WEBKIT_WEB_VIEW(widget_)), this);
  webkit_web_view_stop_loading(WEBKIT_WEB_VIEW(widget_));
  if (GtkWidget* parent = gtk_widget_get_parent(widget_)) {
    // An overlay keeps its own record of its children, so the widget must leave through the
    // overlay's call; other parents are left by plain unparenting.
    if (GTK_IS_OVERLAY(parent))
      gtk_overlay_remove_overlay(GTK_OVERLAY(parent), widget_);
    else
      gtk_widget_unparent(widget_);
  }
  g_object_unref(widget_);
}

// An empty html means a load by address; otherwise url is the base address of the given HTML.
// Without a display the failure handler runs before this returns, with code 0.
void WebView::startLoad(std::string url, std::string html) {
  if (!widget_) {
    onLoadFailed({0, url, kNoDisplayError});
    return;
  }
  // The store's cookies go into the engine first; the load starts when they are in.
  const platform::Generation::Ticket ticket = loads_.take();
  // If A is asked for and then B before A's cookies are in, A's callback finds its ticket outdated
  // and returns, and just B is loaded. Both strings are moved into the callback because it may run
  // after this method has returned.
  cookies_->pushToEngine(platform::callable_fn<void()>(this, [this, ticket, url = std::move(url), html = std::move(html)] {
    if (!loads_.isCurrent(ticket)) return;  // a newer load was asked for meanwhile
    // The agent as registered when the load goes out.
    applyProcessUserAgent();
    if (html.empty())
      webkit_web_view_load_uri(WEBKIT_WEB_VIEW(widget_), url.c_str());
    else
      webkit_web_view_load_html(WEBKIT_WEB_VIEW(widget_), html.c_str(), url.empty() ? nullptr : url.c_str());
  }));
}

void WebView::loadURL(const std::string& url) { startLoad(url, {}); }

// Empty HTML becomes a single space, since startLoad would otherwise take it for a load by address
// and open baseURL.
void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
  startLoad(baseURL, html.empty() ? std::string(" ") : html);
}

void WebView::reload() {
  if (!widget_) return;
  loads_.drop();  // the reload replaces a load still waiting for its cookies
  applyProcessUserAgent();
  webkit_web_view_reload(WEBKIT_WEB_VIEW(widget_));
}

void WebView::stopLoading() {
  loads_.drop();  // a load whose cookies are still going in never goes out
  if (widget_) webkit_web_view_stop_loading(WEBKIT_WEB_VIEW(widget_));
}

bool WebView::canGoBack() const { return widget_ && webkit_web_view_can_go_back(WEBKIT_WEB_VIEW(widget_)); }
bool WebView::canGoForward() const { return widget_ && webkit_web_view_can_go_forward(WEBKIT_WEB_VIEW(widget_)); }
// Asks first, which also covers the missing widget, so a call with no earlier page does nothing.
void WebView::goBack() {
  if (canGoBack()) webkit_web_view_go_back(WEBKIT_WEB_VIEW(widget_));
}
void WebView::goForward() {
  if (canGoForward()) webkit_web_view_go_forward(WEBKIT_WEB_VIEW(widget_));
}

// Without a display the callback runs before this returns; otherwise it runs later from the main
// loop, so callers must cope with both orders. The script's length is passed explicitly, and the
// first null world name selects the page's own world.
void WebView::evaluateScript(const std::string& script, ScriptResult done) {
  if (!widget_) {
    if (done) done(std::nullopt, kNoDisplayError);
    return;
  }
  webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(widget_), script.c_str(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, scriptDone,
                                      new ScriptCall{std::move(done)});
}

void WebView::snapshot(SnapshotResult done) {
  if (!widget_) {
    if (done) done(nullptr);
    return;
  }
  webkit_web_view_get_snapshot(WEBKIT_WEB_VIEW(widget_), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE,
                               nullptr, snapshotDone, new SnapshotCall{std::move(done)});
}

// ownAgent_ decides who sets the agent from now on: while it is true applyProcessUserAgent does
// nothing, so the calls made before loads and reloads cannot overwrite the view's own agent.
void WebView::setCustomUserAgent(const std::string& userAgent) {
  userAgent_ = userAgent;
  ownAgent_ = !userAgent.empty();
  if (ownAgent_) setEngineAgent(userAgent);
  else applyProcessUserAgent();
}

void WebView::applyProcessUserAgent() {
  if (!ownAgent_) setEngineAgent(UserAgent::current());
}

void WebView::setEngineAgent(const std::string& agent) {
  if (!widget_) return;
  // The comparison below must use the header form, as that is what the settings hold; an unchanged
  // agent is then not set again.
  const std::string header = UserAgent::headerForm(agent);
  WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(widget_));
  const char* now = webkit_settings_get_user_agent(settings);
  if (header.empty()) {
    // Null puts WebKit's default agent back.
    webkit_settings_set_user_agent(settings, nullptr);
  } else if (!now || header != now) {
    webkit_settings_set_user_agent(settings, header.c_str());
  }
}

// With a widget the engine's settings answer, so the result is the agent in force, including
// WebKit's default when none was set.
std::string WebView::userAgent() const {
  if (!widget_) return ownAgent_ ? userAgent_ : UserAgent::headerForm(UserAgent::current());
  const char* ua = webkit_settings_get_user_agent(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(widget_)));
  return ua ? ua : "";
}

std::string WebView::title() const {
  const char* t = widget_ ? webkit_web_view_get_title(WEBKIT_WEB_VIEW(widget_)) : nullptr;
  return t ? t : "";
}

std::string WebView::url() const {
  const char* u = widget_ ? webkit_web_view_get_uri(WEBKIT_WEB_VIEW(widget_)) : nullptr;
  return u ? u : "";
}

double WebView::estimatedProgress() const {
  return widget_ ? webkit_web_view_get_estimated_load_progress(WEBKIT_WEB_VIEW(widget_)) : 0;
}

bool WebView::isLoading() const { return widget_ && webkit_web_view_is_loading(WEBKIT_WEB_VIEW(widget_)); }

bool WebView::onDecide(const NavigationRequest& request) {
  // The handler may drop the last outside reference to this view; keep holds the object until the
  // method ends. It also means the view must be owned by a shared_ptr. The other handler-calling
  // methods do the same.
  auto keep = shared_from_this();
  // With no decision handler set, navigation is allowed.
  if (!decide_) return true;
  return decide_(*this, request) == NavigationPolicy::Allow;
}

void WebView::onLoadEvent(int event) {
  auto keep = shared_from_this();
  if (event == WEBKIT_LOAD_STARTED && started_) started_(*this);
  // A new top document: the frames of the one before are gone.
  if (event == WEBKIT_LOAD_COMMITTED) frameOrigins_.clear();
  if (event == WEBKIT_LOAD_FINISHED) {
    // Counted before the handler runs, so a handler that reads loadsFinished() finds this load
    // included.
    ++loadsFinished_;
    if (cookies_) cookies_->pullFromEngine();
    URLCache::sharedURLCache().holdWithinCapacity();
    if (finished_) finished_(*this);
  }
}

// Keeps one entry for each distinct origin in order of arrival: three sandboxed frames leave a
// single "null".
void WebView::onFrameOrigin(const std::string& origin) {
  if (std::find(frameOrigins_.begin(), frameOrigins_.end(), origin) == frameOrigins_.end())
    frameOrigins_.push_back(origin);
}

void WebView::onProgress() {
  auto keep = shared_from_this();
  if (progress_) progress_(*this, estimatedProgress());
}

void WebView::onLoadFailed(const LoadError& error) {
  auto keep = shared_from_this();
  if (failed_) failed_(*this, error);
}

}  // namespace platform::native
