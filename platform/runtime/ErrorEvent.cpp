/*
 * Builds the event's class description once, on first call, adding text and errorID to what Event
 * describes; detail() is not exposed there.
 */
#include "platform/runtime/ErrorEvent.h"

namespace platform {

const ClassInfo& ErrorEvent::staticClassInfo() {
  static const ClassInfo info = ClassBuilder<ErrorEvent>("ErrorEvent", &Event::staticClassInfo())
                                    .custom("text", [](const ErrorEvent& e) { return Value(e.text()); })
                                    .custom("errorID", [](const ErrorEvent& e) { return Value(e.errorID()); })
                                    .build();
  return info;
}

}  // namespace platform
