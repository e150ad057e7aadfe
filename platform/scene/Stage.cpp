/*
 * Drives frames and drawing for the tree below it. Objects under the stage are registered in a map
 * keyed by a growing arrival number, which gives the delivery order of frame events and shows who
 * left or rejoined during a frame. The map holds raw pointers, so each subtree must be reported
 * through enterStage and leaveStage. A run-loop tick leads to advanceTime, which sends events and
 * then runs the hooks; drawing is separate and goes through renderContent.
 */
#include "platform/scene/Stage.h"

#include <cairo.h>

#include <cmath>

#include "platform/scene/Painter.h"
#include "platform/scene/RenderWorkers.h"

namespace platform {

const ClassInfo& Stage::staticClassInfo() {
  static const ClassInfo info = ClassBuilder<Stage>("Stage", &DisplayObjectContainer::staticClassInfo())
                                    .prop("stageWidth", &Stage::stageWidth, &Stage::setStageWidth)
                                    .prop("stageHeight", &Stage::stageHeight, &Stage::setStageHeight)
                                    .prop("color", &Stage::color, &Stage::setColor)
                                    .build();
  return info;
}

Stage::Stage(double width, double height, uint32_t color)
    : stageWidth_(width), stageHeight_(height), color_(color & 0xffffff), touches_(*this) {
  // The stage takes number 1 and so comes first; 0 marks an object that has left the stage.
  stageSeq_ = ++nextSeq_;
  arrivals_[stageSeq_] = this;
}

// The run loop drops the frame handler of a gone stage by itself.
Stage::~Stage() {
  arrivals_.clear();
}

void Stage::start() {
  stopped_ = false;
  if (frameHandler_) return;
  frameHandler_ = RunLoop::main().addFrameHandler(callable_mp(this, &Stage::onFrame));
}

void Stage::startUnlessStopped() {
  // Before a shared_ptr owns the stage, weak_from_this() is expired, so something joining that
  // early starts no ticks; the next one to join tries again.
  if (!stopped_ && !frameHandler_ && !weak_from_this().expired()) start();
}

void Stage::stop() {
  stopped_ = true;
  if (!frameHandler_) return;
  RunLoop::main().removeFrameHandler(frameHandler_);
  frameHandler_ = 0;
}

void Stage::onFrame(double passedMs) {
  advanceTime(passedMs / 1000.0);
}

void Stage::advanceTime(double passedSeconds) {
  // The frame's receivers and hooks are fixed first; one that leaves (or is
  // removed) during the frame is skipped, one that arrives waits for the next.
  std::vector<std::pair<uint64_t, DisplayObjectRef>> receivers;
  // The list shares ownership of its objects, so one released by an earlier listener stays alive
  // until the frame ends.
  for (const auto& [seq, obj] : arrivals_)
    if (obj->hasEventListener(scene_event::ENTER_FRAME)) receivers.emplace_back(seq, obj->self());
  Value data(passedSeconds);
  for (const auto& [seq, r] : receivers) {
    // An object that left as number 3 and came back as 7 is not found under 3, so it waits for the
    // next frame.
    auto on = arrivals_.find(seq);
    if (on == arrivals_.end() || on->second != r.get()) continue;
    Event e(scene_event::ENTER_FRAME, false, data);
    r->dispatchEvent(e);
  }
  if (!hooks_.empty()) {
    std::vector<uint64_t> ids;
    for (const auto& [id, h] : hooks_) ids.push_back(id);
    for (uint64_t id : ids) {
      auto it = hooks_.find(id);
      if (it == hooks_.end()) continue;
      FrameHook h = it->second;  // a copy: the hook may remove itself
      h();
    }
  }
}

uint64_t Stage::addAfterFrameHook(FrameHook hook) {
  startUnlessStopped();
  uint64_t id = nextHookId_++;
  hooks_[id] = std::move(hook);
  return id;
}

void Stage::removeAfterFrameHook(uint64_t id) {
  hooks_.erase(id);
}

DisplayObject* Stage::hitTest(const Point& localPoint, bool forTouch) {
  if (forTouch && (!visible() || !touchable())) return nullptr;
  // The negated form also rejects NaN. Right and bottom edges are outside: on a 320-wide stage x =
  // 319.9 can hit, 320 cannot.
  if (!(localPoint.x >= 0 && localPoint.y >= 0 && localPoint.x < stageWidth_ && localPoint.y < stageHeight_))
    return nullptr;
  DisplayObject* target = DisplayObjectContainer::hitTest(localPoint, forTouch);
  return target ? target : this;
}

int Stage::backBufferWidth() const {
  // Rounds up so that part of a point still gets a pixel: 320.2 gives 321.
  return backBufferWidth_ > 0 ? backBufferWidth_ : std::max(1, static_cast<int>(std::ceil(stageWidth_)));
}

int Stage::backBufferHeight() const {
  return backBufferHeight_ > 0 ? backBufferHeight_ : std::max(1, static_cast<int>(std::ceil(stageHeight_)));
}

void Stage::setBackBufferSize(int width, int height) {
  backBufferWidth_ = width;
  backBufferHeight_ = height;
}

void Stage::renderContent(cairo_t* cr, bool transparent) {
  Painter painter(cr, RenderWorkers::threads());
  painter.clipLocal(Rectangle(0, 0, stageWidth_, stageHeight_));
  if (!transparent) {
    const double w = stageWidth_, h = stageHeight_;
    painter.fillQuad({Point(0, 0), Point(w, 0), Point(0, h), Point(w, h)}, color_, 1.0);
  }
  render(painter, 1.0);
  painter.finish();
}

BitmapDataRef Stage::drawToBitmapData(BitmapDataRef destination, bool transparent) {
  auto keep = self();
  BitmapDataRef out =
      destination ? destination : BitmapData::create(backBufferWidth(), backBufferHeight(), true, 0);
  cairo_t* cr = cairo_create(out->surface());
  // The scale comes from the back buffer, not from the destination's own size: 640 pixels over 320
  // points draw at 2.
  cairo_scale(cr, backBufferWidth() / stageWidth_, backBufferHeight() / stageHeight_);
  renderContent(cr, transparent);
  cairo_destroy(cr);
  out->markDirty();
  return out;
}

std::vector<DisplayObject*> Stage::arrivalOrder() const {
  std::vector<DisplayObject*> out;
  for (const auto& [seq, obj] : arrivals_) out.push_back(obj);
  return out;
}

void Stage::enterStage(const std::vector<DisplayObjectRef>& subtree) {
  startUnlessStopped();
  for (const auto& o : subtree) {
    // An object that already has a number gives it up and goes to the end.
    if (o->stageSeq_) arrivals_.erase(o->stageSeq_);
    o->stageSeq_ = ++nextSeq_;
    arrivals_[o->stageSeq_] = o.get();
  }
}

void Stage::leaveStage(const std::vector<DisplayObjectRef>& subtree) {
  for (const auto& o : subtree) {
    if (o->stageSeq_) arrivals_.erase(o->stageSeq_);
    o->stageSeq_ = 0;
  }
}

}  // namespace platform
