/*
 * Ties two display lists to one native stage: the scene graph's own stage, scaled into a viewport,
 * and the classic list drawn over it. Pointer samples pass through the classic list first and
 * then, converted to stage points, reach the touch processor. Drawing and input both derive their
 * scale from the current viewport and stage size at each call. Construction starts the stage's
 * frame ticks; destruction stops them and takes the overlay off.
 */
#include "platform/scene/SceneGraph.h"

#include <cairo.h>

#include "platform/scene/Texture.h"

namespace platform {

namespace {
SceneGraph* sCurrent = nullptr;
}

const ClassInfo& SceneGraph::staticClassInfo() {
  static const ClassInfo info =
      ClassBuilder<SceneGraph>("SceneGraph", &EventDispatcher::staticClassInfo())
          .custom("stage", [](const SceneGraph& s) { return Value(s.stage()); })
          .custom("root", [](const SceneGraph& s) { return s.root() ? Value(s.root()) : Value(nullptr); })
          .custom("nativeOverlay", [](const SceneGraph& s) { return Value(s.nativeOverlay()); })
          .custom("contentScaleFactor", [](const SceneGraph& s) { return Value(s.contentScaleFactor()); })
          .build();
  return info;
}

SceneGraph::SceneGraph(classic::StageRef nativeStage, const Rectangle& viewPort, double stageWidth,
                       double stageHeight)
    : nativeStage_(std::move(nativeStage)), viewPort_(viewPort) {
  // Tests the member because the parameter has already been moved from.
  if (!nativeStage_) throw std::invalid_argument("Argument 'nativeStage' must not be null");
  if (stageWidth <= 0) stageWidth = viewPort.width;
  if (stageHeight <= 0) stageHeight = viewPort.height;
  stage_ = std::make_shared<Stage>(stageWidth, stageHeight, 0x000000);
  stage_->start();
  stage_->setBackBufferSize(static_cast<int>(viewPort.width), static_cast<int>(viewPort.height));
  overlay_ = std::make_shared<classic::Sprite>();
  overlay_->setName("nativeOverlay");
  // The overlay itself is no pointer target: hits fall through to what lies under it.
  overlay_->setMouseEnabled(false);
  nativeStage_->addChild(overlay_);
  sCurrent = this;
}

SceneGraph::~SceneGraph() {
  // Another instance may have become current since; its pointer must stay.
  if (sCurrent == this) sCurrent = nullptr;
  stage_->stop();
  if (overlay_->parent()) overlay_->parent()->removeChild(overlay_.get());
}

SceneGraph* SceneGraph::current() {
  return sCurrent;
}
void SceneGraph::makeCurrent() {
  sCurrent = this;
}

void SceneGraph::setRoot(DisplayObjectRef root) {
  // Setting the same root again skips the removal but still puts it at index 0 and sends the
  // event; null just removes the old root.
  if (root_ && root_ != root) root_->removeFromParent();
  root_ = std::move(root);
  if (root_) {
    stage_->addChildAt(root_, 0);
    dispatchEventWith("rootCreated", false, Value(root_));
  }
}

void SceneGraph::setViewPort(const Rectangle& r) {
  viewPort_ = r;
  stage_->setBackBufferSize(static_cast<int>(r.width), static_cast<int>(r.height));
}

double SceneGraph::contentScaleFactor() const {
  return stage_->stageWidth() > 0 ? viewPort_.width / stage_->stageWidth() : 1.0;
}

void SceneGraph::injectTouches(const std::vector<TouchSample>& samples) {
  std::vector<TouchSample> scene;
  double sx = viewPort_.width > 0 ? stage_->stageWidth() / viewPort_.width : 1;
  double sy = viewPort_.height > 0 ? stage_->stageHeight() / viewPort_.height : 1;
  for (TouchSample s : samples) {
    // A leave sample bypasses the classic list and goes straight on, so no classic handler can
    // hold it back from the touch processor.
    if (!s.leave && !nativeStage_->dispatchPointer(s)) continue;
    // With a viewport at x 100, 640 wide, over a 320-point stage, sx is 0.5 and pixel 300 becomes
    // (300 - 100) * 0.5 = 100.
    s.x = (s.x - viewPort_.x) * sx;
    s.y = (s.y - viewPort_.y) * sy;
    scene.push_back(s);
  }
  if (!scene.empty()) stage_->touchProcessor().process(scene);
}

TouchDriver SceneGraph::touchDriver() {
  return TouchDriver(callable_mp(this, &SceneGraph::injectTouches));
}

void SceneGraph::render(BitmapData& target, bool transparent) {
  cairo_t* cr = cairo_create(target.surface());
  if (!transparent) {
    uint32_t c = nativeStage_->color();
    cairo_set_source_rgb(cr, ((c >> 16) & 0xff) / 255.0, ((c >> 8) & 0xff) / 255.0, (c & 0xff) / 255.0);
    cairo_paint(cr);
  } else {
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    // Without going back to OVER, everything drawn next would erase instead of paint.
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  }
  cairo_save(cr);
  cairo_translate(cr, viewPort_.x, viewPort_.y);
  cairo_scale(cr, viewPort_.width / stage_->stageWidth(), viewPort_.height / stage_->stageHeight());
  stage_->renderContent(cr, transparent);
  // Drops the viewport transform, as the classic list draws in native stage pixels.
  cairo_restore(cr);
  nativeStage_->renderContent(cr, 1.0);
  cairo_destroy(cr);
  target.markDirty();
}

BitmapDataRef SceneGraph::snapshot(bool transparent) {
  auto out = BitmapData::create(static_cast<int>(nativeStage_->stageWidth()),
                                static_cast<int>(nativeStage_->stageHeight()), true, 0);
  render(*out, transparent);
  return out;
}

int SceneGraph::restoreContext() {
  contextLost_ = false;
  return ConcreteTexture::loseAndRestoreAll();
}

}  // namespace platform
