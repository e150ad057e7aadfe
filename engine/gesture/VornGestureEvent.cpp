/*
 * Describes the gesture result event to the reflection system, so its fields can be read by name,
 * and constructs it.
 */
#include "engine/gesture/VornGestureEvent.h"

namespace vornGesture {

using platform::Value;

const platform::ClassInfo& VornGestureEvent::staticClassInfo() {
  static const platform::ClassInfo info =
      platform::ClassBuilder<VornGestureEvent>("VornGestureEvent", &platform::Event::staticClassInfo())
          .field("possible", &VornGestureEvent::possible)
          .field("state", &VornGestureEvent::state)
          .field("dx", &VornGestureEvent::dx)
          .field("dy", &VornGestureEvent::dy)
          .field("dScale", &VornGestureEvent::dScale)
          .field("rotation", &VornGestureEvent::rotation)
          .field("interval", &VornGestureEvent::interval)
          .custom("localLocation",
                  [](const VornGestureEvent& e) {
                    // An unset location reads as null, which keeps it apart from a real point at
                    // (0, 0).
                    if (!e.localLocation) return Value(nullptr);
                    return Value::map({{"x", e.localLocation->x}, {"y", e.localLocation->y}});
                  })
          .build();
  return info;
}

// The manager is kept as a weak pointer, so an event that a callback holds on to does not keep the
// manager alive.
VornGestureEvent::VornGestureEvent(std::string type, const std::shared_ptr<GestureManager>& gm,
                                   std::string state)
    : Event(std::move(type)), state(std::move(state)), gm_(gm) {}

}  // namespace vornGesture
