/*
 * Describes the pointer and text event classes by exposing their getters as named properties. Each
 * description is built once, on first request, and links to that of Event as its parent. No
 * setters are registered, so these properties are read-only.
 */
#include "platform/scene/classic/MouseEvent.h"

namespace platform::classic {

const ClassInfo& MouseEvent::staticClassInfo() {
  static const ClassInfo info = ClassBuilder<MouseEvent>("MouseEvent", &Event::staticClassInfo())
                                    .prop("stageX", &MouseEvent::stageX)
                                    .prop("stageY", &MouseEvent::stageY)
                                    .prop("localX", &MouseEvent::localX)
                                    .prop("localY", &MouseEvent::localY)
                                    .prop("touchPointID", &MouseEvent::touchPointID)
                                    .build();
  return info;
}

const ClassInfo& TextEvent::staticClassInfo() {
  static const ClassInfo info =
      ClassBuilder<TextEvent>("TextEvent", &Event::staticClassInfo()).prop("text", &TextEvent::text).build();
  return info;
}

}  // namespace platform::classic
