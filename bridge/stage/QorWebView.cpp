/*
 * Keeps a native web view aligned with a control of the scene. Sizing flows from draw() to
 * refreshViewPort(), which converts the control's bounds into the native view's rectangle, while
 * the stage and frame handlers attach or detach the native view as the control appears and
 * disappears. Page commands are forwarded after validate() and dropped when there is no native
 * view. Its events are dispatched again from the control.
 */
#include "bridge/stage/QorWebView.h"

#include <cmath>
#include <stdexcept>

#include "platform/core/RunLoop.h"
#include "platform/runtime/ErrorEvent.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/Stage.h"

namespace kestrova::app {

namespace {

using platform::Value;

// Halves go upwards for negative values too: 2.5 gives 3 and -2.5 gives -2, where std::round would
// give -3.
double roundHalfUp(double v) { return std::floor(v + 0.5); }
// NaN needs its own test, since NaN < 1 is false. Thus 0, -3 and NaN all become 1.
double atLeastOne(double v) { return (std::isnan(v) || v < 1) ? 1 : v; }

}  // namespace

const platform::ClassInfo& QorWebView::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<QorWebView>("QorWebView", &platform::ui::Control::staticClassInfo()).build();
  return info;
}

QorWebView::QorWebView() {
  addOwnListener(platform::scene_event::ADDED_TO_STAGE, &QorWebView::onAdded);
  addOwnListener(platform::scene_event::REMOVED_FROM_STAGE, &QorWebView::onRemoved);
}

QorWebView::~QorWebView() = default;

platform::ObjectRef QorWebView::nativeStage() {
  // Without a native stage from the scene graph, the same process-wide object is returned each
  // time, so that setStage() gets a non-null value; null is what detaches the view here.
  if (auto* graph = platform::SceneGraph::current(); graph && graph->nativeStage()) return graph->nativeStage();
  static auto* shown = new platform::ObjectRef(std::make_shared<platform::Object>());  // lives as long as the process
  return *shown;
}

void QorWebView::createStageWebView() {
  if (!ane::WebViewExtension::isSupported) throw std::logic_error(STAGE_WEB_VIEW_NOT_SUPPORTED_ERROR);
  // The 480 by 800 rectangle lasts until refreshViewPort() sets one computed from the control.
  stageWebView = ane::WebViewExtension::makeWebView(USER_AGENT_QOR_TAG, 0, 0, 480, 800);
  stageWebView->addEventListener("error", platform::callable_mp(this, &QorWebView::onWebError));
  stageWebView->addEventListener("locationChange", platform::callable_mp(this, &QorWebView::onWebEvent));
  stageWebView->addEventListener("complete", platform::callable_mp(this, &QorWebView::onWebEvent));
}

void QorWebView::loadURL(const std::string& url) {
  // The address is kept even when there is no native view to load it. The flag is cleared before
  // the load starts, so a "complete" raised during loadURL() is not overwritten.
  mUrl = url;
  pageLoaded_ = false;
  validate();
  if (stageWebView) stageWebView->loadURL(url);
}

void QorWebView::loadString(const std::string& text, const std::string& mimeType) {
  validate();
  if (stageWebView) stageWebView->loadString(text, mimeType);
}
void QorWebView::stop() {
  validate();
  if (stageWebView) stageWebView->stop();
}
void QorWebView::reload() {
  validate();
  if (stageWebView) stageWebView->reload();
}
void QorWebView::historyBack() {
  validate();
  if (stageWebView) stageWebView->historyBack();
}
void QorWebView::historyForward() {
  validate();
  if (stageWebView) stageWebView->historyForward();
}
void QorWebView::clearHistory() {
  validate();
  if (stageWebView) stageWebView->clearHistory();
}

// Null tells "no native view" apart from an empty address.
Value QorWebView::location() { return stageWebView ? Value(stageWebView->location()) : Value(nullptr); }
Value QorWebView::title() { return stageWebView ? Value(stageWebView->title()) : Value(nullptr); }
bool QorWebView::isHistoryBackEnabled() { return stageWebView && stageWebView->isHistoryBackEnabled(); }
bool QorWebView::isHistoryForwardEnabled() { return stageWebView && stageWebView->isHistoryForwardEnabled(); }

void QorWebView::setUseNative(bool value) {
  if (isInitialized()) throw std::logic_error(USE_NATIVE_ERROR);
  _useNative = value;
}

void QorWebView::draw() {
  // The size last sent is compared as well, because autoSizeIfNeeded() returns false when both
  // dimensions are explicit.
  const bool resized = autoSizeIfNeeded() || width() != sentWidth_ || height() != sentHeight_;
  if (!resized) return;
  sentWidth_ = width();
  sentHeight_ = height();
  refreshViewPort();
  // The second pass from the timer picks up a position or scale that changes after this draw.
  platform::RunLoop::main().setTimeout(1, platform::callable_mp(this, &QorWebView::onRefreshTimer));
}

void QorWebView::onRefreshTimer() { refreshViewPort(); }

bool QorWebView::autoSizeIfNeeded() {
  if (!needsWidth() && !needsHeight()) return false;
  // A dimension without an explicit size becomes 0. With a width of 300 and no height, the control
  // is 300 by 0 and the native view gets a height of 1.
  const double w = needsWidth() ? 0 : explicitWidth();
  const double h = needsHeight() ? 0 : explicitHeight();
  return setSizeInternal(w, h);
}

void QorWebView::refreshViewPort() {
  if (!stageWebView) return;
  platform::Rectangle r = stageWebView->viewPort();
  const platform::DisplayObject* top = stage();
  const platform::Matrix m = getTransformationMatrix(top);
  // The lengths of the transformed axes give the scale even under rotation: a = 0 and b = 2 yield
  // a horizontal scale of 2.
  const double gx = std::sqrt(m.a * m.a + m.b * m.b);
  const double gy = std::sqrt(m.c * m.c + m.d * m.d);
  const platform::Point p = m.transformPoint({0, 0});
  auto* graph = platform::SceneGraph::current();
  const double nativeScale = 1;
  const double s = (graph ? graph->contentScaleFactor() : 1) / nativeScale;
  const double vx = graph ? graph->viewPort().x : 0;
  const double vy = graph ? graph->viewPort().y : 0;
  // With a view port offset of 10, a position of 20.25 and s = 2, the sum is 50.5 and x becomes
  // 51. A width of 100 at scale 1.5 becomes 300.
  r.x = roundHalfUp(vx + p.x * s);
  r.y = roundHalfUp(vy + p.y * s);
  r.width = atLeastOne(roundHalfUp(width() * s * gx));
  r.height = atLeastOne(roundHalfUp(height() * s * gy));
  stageWebView->setViewPort(r);
}

void QorWebView::dispose() {
  if (stageWebView) {
    // Detached before it is destroyed; clearing the pointer then makes later calls skip the native
    // view.
    stageWebView->setStage(nullptr);
    ane::WebViewExtension::destroyWebView(stageWebView);
    stageWebView.reset();
  }
  Control::dispose();
}

void QorWebView::onAdded(platform::Event&) {
  if (stageWebView) stageWebView->setStage(nativeStage());
  addOwnListener(platform::scene_event::ENTER_FRAME, &QorWebView::onEnterFrame);
}

void QorWebView::onRemoved(platform::Event&) {
  if (stageWebView) stageWebView->setStage(nullptr);
  removeOwnListener(platform::scene_event::ENTER_FRAME, &QorWebView::onEnterFrame);
}

void QorWebView::onEnterFrame(platform::Event&) {
  if (!stageWebView) return;
  const platform::DisplayObject* node = this;
  // The native view does not inherit visibility from the scene, so one hidden ancestor is enough
  // to detach it.
  while (node) {
    if (!node->visible()) {
      stageWebView->setStage(nullptr);
      return;
    }
    node = node->parent();
  }
  // Repeated on each visible frame, which brings the view back once a hidden ancestor shows again.
  stageWebView->setStage(nativeStage());
}

void QorWebView::onWebError(platform::Event& e) {
  auto& error = static_cast<platform::ErrorEvent&>(e);
  // Cleared before dispatching, so listeners already see the new state.
  pageLoaded_ = false;
  dispatchEventWith("error", false, Value(error.text()));
}

void QorWebView::onWebEvent(platform::Event& e) {
  // A "locationChange" leaves the flag alone; only "complete" marks the page as loaded.
  if (e.type() == "complete") pageLoaded_ = true;
  dispatchEventWith(e.type(), false);
}

}  // namespace kestrova::app
