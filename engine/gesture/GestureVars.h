#pragma once
// Builder of the map handed to GestureManager::add: gesture descriptions under
// their type names, plus "onTouch" (called with each touch event's touches),
// and "onTrigger" and "dispatchEvent", which are only stored. Every operation
// returns the builder.

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/gesture/Gesture.h"
#include "platform/core/Value.h"
#include "platform/scene/Touch.h"

namespace vornGesture {

// The "onTouch" function: receives each touch event's touches on the target.
using TouchCallback = std::function<void(const std::vector<platform::TouchRef>&)>;

class GestureVars {
 public:
  // Copies every key of vars (a map) into a new map.
  explicit GestureVars(const platform::Value& vars = platform::Value());

  // A null or undefined value removes the key; any other value is stored.
  GestureVars& _set(std::string_view property, const platform::Value& value);
  GestureVars& prop(std::string_view property, const platform::Value& value) { return _set(property, value); }

  GestureVars& dispatchEvent(const platform::Value& value);
  GestureVars& onTouch(const platform::Value& value);
  GestureVars& onTouch(TouchCallback f);
  GestureVars& onTap(std::shared_ptr<Gesture> g);
  GestureVars& onTapHold(std::shared_ptr<Gesture> g);
  GestureVars& onHover(std::shared_ptr<Gesture> g);
  GestureVars& onDoubleTap(std::shared_ptr<Gesture> g);
  GestureVars& onPan(std::shared_ptr<Gesture> g);
  GestureVars& onSwipe(std::shared_ptr<Gesture> g);
  GestureVars& onHold(std::shared_ptr<Gesture> g);
  GestureVars& onPinch(std::shared_ptr<Gesture> g);
  GestureVars& onRotation(std::shared_ptr<Gesture> g);
  GestureVars& onTrigger(const platform::Value& value);

  // The builder's own map (shared, not a copy).
  const platform::Value& vars() const { return _vars; }

 private:
  GestureVars& setGesture(const char* key, std::shared_ptr<Gesture> g);
  platform::Value _vars;
};

}  // namespace vornGesture
