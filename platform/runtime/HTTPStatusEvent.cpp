/*
 * Builds the class description once, on the first call, with Event's as its parent; status and
 * responseURL are exposed by name, the headers are not.
 */
#include "platform/runtime/HTTPStatusEvent.h"

namespace platform {

const ClassInfo& HTTPStatusEvent::staticClassInfo() {
  static const ClassInfo info =
      ClassBuilder<HTTPStatusEvent>("HTTPStatusEvent", &Event::staticClassInfo())
          .custom("status", [](const HTTPStatusEvent& e) { return Value(e.status()); })
          .custom("responseURL", [](const HTTPStatusEvent& e) { return Value(e.responseURL()); })
          .build();
  return info;
}

}  // namespace platform
