#pragma once
// A page view's change of address: "locationChanging" before a navigation
// (a listener may call preventDefault) and "locationChange" after it.
// `location` is the address.

#include <string>

#include "platform/core/EventDispatcher.h"

namespace kestrova::ane {

class LocationChangeEvent : public platform::Event {
 public:
  static constexpr const char* LOCATION_CHANGE = "locationChange";
  static constexpr const char* LOCATION_CHANGING = "locationChanging";

  LocationChangeEvent(std::string type, std::string location)
      : Event(std::move(type), false), location(std::move(location)) {}

  std::string location;
};

}  // namespace kestrova::ane
