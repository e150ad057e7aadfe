/*
 * Builds the event that carries touches to listeners and filters them by object, phase and id. The
 * filters rest on Touch::isTouching, so a null object matches no touch, and results keep the order
 * of the event's list.
 */
#include "platform/scene/TouchEvent.h"

#include "platform/scene/DisplayObject.h"

namespace platform {

namespace {
Value touchesValue(const std::vector<TouchRef>& touches) {
  Value list = Value::array();
  for (const auto& t : touches) list.push(Value(t));
  return list;
}
}  // namespace

const ClassInfo& TouchEvent::staticClassInfo() {
  static const ClassInfo info =
      ClassBuilder<TouchEvent>("TouchEvent", &Event::staticClassInfo())
          .prop("timestamp", &TouchEvent::timestamp)
          .custom("touches", [](const TouchEvent& e) { return touchesValue(e.touches()); })
          .build();
  return info;
}

// The base class is initialised before the members, so touchesValue() reads the vector before
// std::move empties it into touches_.
TouchEvent::TouchEvent(std::vector<TouchRef> touches, double timestamp)
    : Event(TOUCH, false, touchesValue(touches)), touches_(std::move(touches)), timestamp_(timestamp) {}

std::vector<TouchRef> TouchEvent::getTouches(const DisplayObject* obj,
                                             std::optional<TouchPhase> phase) const {
  std::vector<TouchRef> out;
  for (const auto& t : touches_)
    if ((!phase || t->phase() == *phase) && t->isTouching(obj)) out.push_back(t);
  return out;
}

// A negative id matches every touch, so the default of -1 means the first one that passes the
// other two tests.
TouchRef TouchEvent::getTouch(const DisplayObject* obj, std::optional<TouchPhase> phase, int id) const {
  for (const auto& t : touches_)
    if ((id < 0 || t->id() == id) && (!phase || t->phase() == *phase) && t->isTouching(obj)) return t;
  return nullptr;
}

bool TouchEvent::interactsWith(const DisplayObject* obj) const {
  for (const auto& t : touches_)
    if (t->isTouching(obj)) return true;
  return false;
}

}  // namespace platform
