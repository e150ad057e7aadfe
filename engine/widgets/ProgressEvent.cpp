/*
 * An event carrying two public numbers that can be sent repeatedly, with class info that exposes
 * both as fields.
 */
#include "engine/widgets/ProgressEvent.h"

namespace tarvine {

ProgressEvent::ProgressEvent(std::string type, bool bubbles, double loaded, double total)
    : platform::Event(std::move(type), bubbles, platform::Value(loaded)), bytesLoaded(loaded), bytesTotal(total) {}

void ProgressEvent::reset(double loaded, double total) {
  // Hands the event's own type, bubbling flag and data back to the base, so a reused event keeps
  // them.
  platform::Event::reset(type(), bubbles(), data());
  bytesLoaded = loaded;
  bytesTotal = total;
}

const platform::ClassInfo& ProgressEvent::staticClassInfo() {
  static const platform::ClassInfo info =
      platform::ClassBuilder<ProgressEvent>("ProgressEvent", &platform::Event::staticClassInfo())
          .field("bytesLoaded", &ProgressEvent::bytesLoaded)
          .field("bytesTotal", &ProgressEvent::bytesTotal)
          .build();
  return info;
}

}  // namespace tarvine
