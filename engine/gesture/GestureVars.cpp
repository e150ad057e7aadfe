/*
 * Builds a description map through chained setters. They all end in _set, so setting a key again
 * replaces its value and setting it to null removes it. Gestures are wrapped as values on the way,
 * and a native touch function is wrapped in an adapter that unpacks its argument list.
 */
#include "engine/gesture/GestureVars.h"

#include "engine/gesture/GestureType.h"

namespace vornGesture {

using platform::Value;

// Entries are copied into a fresh map, so later setters leave the source map's keys alone. They
// bypass _set, so a null entry is handed to the map instead of removing its key.
GestureVars::GestureVars(const Value& vars) : _vars(Value::map()) {
  if (const platform::ValueMap* m = vars.members())
    for (const auto& [key, value] : m->entries()) _vars.set(key, value);
}

GestureVars& GestureVars::_set(std::string_view property, const Value& value) {
  if (value.isNullish())
    _vars.remove(property);
  else
    _vars.set(property, value);
  return *this;
}

// A null gesture turns into a null value, so onTap(nullptr) takes "tap" out of the map.
GestureVars& GestureVars::setGesture(const char* key, std::shared_ptr<Gesture> g) {
  return _set(key, g ? Value(std::move(g)) : Value(nullptr));
}

GestureVars& GestureVars::dispatchEvent(const Value& value) {
  return _set("dispatchEvent", value);
}
GestureVars& GestureVars::onTouch(const Value& value) {
  return _set("onTouch", value);
}
GestureVars& GestureVars::onTouch(TouchCallback f) {
  // An empty function must not be wrapped: the wrapper would count as a real value, and calling it
  // would throw std::bad_function_call.
  if (!f) return _set("onTouch", Value(nullptr));
  return _set("onTouch", Value::function(
                             [f = std::move(f)](const platform::ValueList& args) {
                               // Elements that are not touches are dropped, so positions here may
                               // differ from those in the argument. A call without arguments still
                               // reaches f, with an empty list.
                               std::vector<platform::TouchRef> touches;
                               if (!args.empty())
                                 for (size_t i = 0; i < args[0].length(); ++i)
                                   if (auto t = args[0].at(i).as<platform::Touch>()) touches.push_back(t);
                               f(touches);
                               return Value();
                             },
                             "onTouch"));
}
GestureVars& GestureVars::onTap(std::shared_ptr<Gesture> g) {
  return setGesture(GestureType::TAP, std::move(g));
}
GestureVars& GestureVars::onTapHold(std::shared_ptr<Gesture> g) {
  return setGesture(GestureType::TAPHOLD, std::move(g));
}
GestureVars& GestureVars::onHover(std::shared_ptr<Gesture> g) {
  return setGesture(GestureType::HOVER, std::move(g));
}
GestureVars& GestureVars::onDoubleTap(std::shared_ptr<Gesture> g) {
  return setGesture(GestureType::DOUBLE_TAP, std::move(g));
}
GestureVars& GestureVars::onPan(std::shared_ptr<Gesture> g) {
  return setGesture(GestureType::PAN, std::move(g));
}
GestureVars& GestureVars::onSwipe(std::shared_ptr<Gesture> g) {
  return setGesture(GestureType::SWIPE, std::move(g));
}
GestureVars& GestureVars::onHold(std::shared_ptr<Gesture> g) {
  return setGesture(GestureType::HOLD, std::move(g));
}
GestureVars& GestureVars::onPinch(std::shared_ptr<Gesture> g) {
  return setGesture(GestureType::PINCH, std::move(g));
}
// The key is the type name "rotate", not the method's name, since the manager looks recognizers up
// by type.
GestureVars& GestureVars::onRotation(std::shared_ptr<Gesture> g) {
  return setGesture(GestureType::ROTATE, std::move(g));
}
GestureVars& GestureVars::onTrigger(const Value& value) {
  return _set("onTrigger", value);
}

}  // namespace vornGesture
