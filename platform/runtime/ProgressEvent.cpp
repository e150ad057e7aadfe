/*
 * Describes the event's class once, on first use, adding two byte counts, read through the
 * getters, to what Event's own description holds.
 */
#include "platform/runtime/ProgressEvent.h"

namespace platform {

const ClassInfo& ProgressEvent::staticClassInfo() {
  static const ClassInfo info =
      ClassBuilder<ProgressEvent>("ProgressEvent", &Event::staticClassInfo())
          .custom("bytesLoaded", [](const ProgressEvent& e) { return Value(e.bytesLoaded()); })
          .custom("bytesTotal", [](const ProgressEvent& e) { return Value(e.bytesTotal()); })
          .build();
  return info;
}

}  // namespace platform
