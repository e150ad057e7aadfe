/*
 * Builds the event's class record once, on the first call, with Event as parent and keyCode as a
 * getter without a setter.
 */
#include "platform/runtime/KeyboardEvent.h"

namespace platform {

const ClassInfo& KeyboardEvent::staticClassInfo() {
  static const ClassInfo info = ClassBuilder<KeyboardEvent>("KeyboardEvent", &Event::staticClassInfo())
                                    .custom("keyCode", [](const KeyboardEvent& e) { return Value(e.keyCode()); })
                                    .build();
  return info;
}

}  // namespace platform
