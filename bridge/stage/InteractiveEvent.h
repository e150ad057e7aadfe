#pragma once
// The event that carries one request of the native shell: its type is the
// request's name (the status event's level), its data the object decoded
// from the request's JSON text, or null.

#include <string>

#include "platform/core/EventDispatcher.h"

namespace kestrova::ane {

class InteractiveEvent : public platform::Event {
  PLATFORM_OBJECT(InteractiveEvent)
 public:
  explicit InteractiveEvent(std::string type, platform::Value data = platform::Value(nullptr), bool bubbles = false)
      : Event(std::move(type), bubbles, std::move(data)) {}
};

}  // namespace kestrova::ane
