/*
 * Exposes the event's two texts to the stage as properties named code and level, on top of what
 * the Event class info already describes.
 */
#include "platform/extension/StatusEvent.h"

namespace platform {

const ClassInfo& StatusEvent::staticClassInfo() {
  // Built once, on first use, and then shared. Both getters build a new Value from the event at
  // each read.
  static const auto info = ClassBuilder<StatusEvent>("StatusEvent", &Event::staticClassInfo())
                               .custom("code", [](const StatusEvent& e) { return Value(e.code()); })
                               .custom("level", [](const StatusEvent& e) { return Value(e.level()); })
                               .build();
  return info;
}

}  // namespace platform
