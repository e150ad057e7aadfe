/*
 * Describes the event class to the platform's class system and adds a "data" property that reads
 * and writes through the event's own accessors.
 */
#include "bridge/stage/InteractiveEvent.h"

namespace kestrova::ane {

const platform::ClassInfo& InteractiveEvent::staticClassInfo() {
  static const auto info = platform::ClassBuilder<InteractiveEvent>("InteractiveEvent", &Event::staticClassInfo())
                               .custom("data", [](const InteractiveEvent& e) { return e.data(); },
                                       [](InteractiveEvent& e, const platform::Value& v) { e.setData(v); })
                               .build();
  return info;
}

}  // namespace kestrova::ane
