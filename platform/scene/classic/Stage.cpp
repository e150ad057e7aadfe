/*
 * Turns pointer samples into touch, mouse and click events on the object found under the point,
 * and tracks keyboard focus. A primary finger going down moves the focus before its "mouseDown" is
 * sent. Focus and pressed target are weak references, so the stage keeps neither object alive.
 */
#include "platform/scene/classic/Stage.h"

#include "platform/scene/classic/MouseEvent.h"
#include "platform/scene/classic/TextField.h"

namespace platform::classic {

const ClassInfo& Stage::staticClassInfo() {
  static const ClassInfo info = ClassBuilder<Stage>("Stage", &DisplayObjectContainer::staticClassInfo())
                                    .prop("stageWidth", &Stage::stageWidth, &Stage::setStageWidth)
                                    .prop("stageHeight", &Stage::stageHeight, &Stage::setStageHeight)
                                    .prop("color", &Stage::color, &Stage::setColor)
                                    .prop("align", &Stage::align, &Stage::setAlign)
                                    .prop("scaleMode", &Stage::scaleMode, &Stage::setScaleMode)
                                    .prop("autoOrients", &Stage::autoOrients, &Stage::setAutoOrients)
                                    .build();
  return info;
}

Stage::Stage(double width, double height, uint32_t color)
    : stageWidth_(width), stageHeight_(height), color_(color & 0xffffff) {}

Stage::~Stage() = default;

InteractiveObject* Stage::focus() const {
  auto f = focus_.lock();
  return f ? dynamic_cast<InteractiveObject*>(f.get()) : nullptr;
}

void Stage::setFocus(InteractiveObject* obj) {
  InteractiveObject* old = focus();
  if (old == obj) return;
  // Keeps the old object alive through its own events, whose handlers may drop the last other
  // reference.
  std::shared_ptr<Object> keepOld = old ? old->shared_from_this() : nullptr;
  // Stored before any event goes out, so handlers calling focus() already see the new object.
  focus_ = obj ? obj->weak_from_this() : std::weak_ptr<Object>();
  if (old) {
    if (softKeyboard_) {
      softKeyboard_ = false;
      old->dispatchEventWith("softKeyboardDeactivate", true);
    }
    old->dispatchEventWith("focusOut", true);
  }
  if (obj) obj->dispatchEventWith("focusIn", true);
}

// Climbs from the focused object, so obj itself and any depth below it match.
void Stage::forgetFocusUnder(DisplayObject* obj) {
  InteractiveObject* f = focus();
  if (!f) return;
  for (const DisplayObject* cur = f; cur; cur = cur->parent())
    if (cur == obj) {
      setFocus(nullptr);
      return;
    }
}

void Stage::activateSoftKeyboard(TextField* field) {
  // Counts every request, even with the keyboard already up; the event is sent only when it goes
  // up.
  ++softKeyboardRequests_;
  if (!softKeyboard_) {
    softKeyboard_ = true;
    if (field) field->dispatchEventWith("softKeyboardActivate", true);
  }
}

InteractiveObject* Stage::pointerTarget(double stageX, double stageY) {
  InteractiveObject* t = findTarget(Point(stageX, stageY));
  return t ? t : this;
}

bool Stage::dispatchPointer(const TouchSample& s) {
  // Handlers may release the stage or the target, so both are held until dispatch ends.
  auto keep = self();
  InteractiveObject* target = pointerTarget(s.x, s.y);
  auto keepTarget = target->self();
  bool passes = true;

  const char* touchType = nullptr;
  const char* mouseType = nullptr;
  bool primary = false;
  switch (s.phase) {
    case TouchPhase::Began:
      touchType = "touchBegin";
      // A negative id means no primary finger. If finger 5 lands first, finger 6 gets touch events
      // only until 5 lifts.
      if (primaryId_ < 0) primaryId_ = s.id;
      primary = primaryId_ == s.id;
      mouseType = "mouseDown";
      break;
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
      touchType = "touchMove";
      primary = primaryId_ == s.id;
      mouseType = "mouseMove";
      break;
    case TouchPhase::Ended:
      touchType = "touchEnd";
      primary = primaryId_ == s.id;
      mouseType = "mouseUp";
      break;
    case TouchPhase::Hover:
      // Hovering has no touch event, and a leaving sample sends nothing at all.
      primary = !s.leave;
      mouseType = "mouseMove";
      break;
  }
  // Computed once before any handler runs, so all events of this sample carry the same
  // coordinates.
  Point local = target->globalToLocal({s.x, s.y});
  auto send = [&](const char* type) {
    MouseEvent e(type, s.x, s.y, local.x, local.y, s.id, primary);
    target->dispatchEvent(e);
    // Stopping any one of the sample's events makes the result false; the remaining events are
    // still sent.
    if (e.propagationStopped()) passes = false;
  };
  if (touchType) send(touchType);
  if (primary && mouseType) {
    if (s.phase == TouchPhase::Began) {
      // Focus follows the primary finger: input fields take it, anything else clears it.
      auto* field = dynamic_cast<TextField*>(target);
      setFocus(field && field->isInput() ? field : nullptr);
      downTarget_ = target->weak_from_this();
    }
    send(mouseType);
    if (s.phase == TouchPhase::Ended) {
      auto down = downTarget_.lock();
      downTarget_.reset();
      // A click needs press and release on the same object, and that object must still exist.
      if (down && down.get() == target) send("click");
    }
  }
  // Released last, so "mouseUp" and "click" still count as primary; the next finger down can then
  // take over.
  if (s.phase == TouchPhase::Ended && primaryId_ == s.id) primaryId_ = -1;
  return passes;
}

}  // namespace platform::classic
