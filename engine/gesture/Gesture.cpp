/*
 * Implements a gesture description whose fields can also be set by name. The fluent callback
 * setters wrap a C++ function in a Value and pass it to _set, which goes through the setters
 * registered in staticClassInfo; the checks on the kind of value sit there. Configuration entries
 * take a shorter way, straight into the config map and unchecked. Assigning a public field
 * directly bypasses the checks too.
 */
#include "engine/gesture/Gesture.h"

#include <stdexcept>

#include "engine/gesture/VornGestureEvent.h"

namespace vornGesture {

using platform::Value;

namespace {

Value checkedFunction(const Value& v, std::string_view field) {
  if (!v.isFunction()) throw std::invalid_argument("Gesture." + std::string(field) + " must be a function");
  return v;
}

// A callback field: readable, and writable with a function value.
template <Value Gesture::*Field>
void callbackField(platform::ClassBuilder<Gesture>& b, const char* name) {
  // The setter keeps the name as a bare pointer for its error text, so name must outlive the class
  // info; the callers pass string literals.
  b.custom(
      name, [](const Gesture& g) { return g.*Field; },
      [name](Gesture& g, const Value& v) { g.*Field = checkedFunction(v, name); });
}

}  // namespace

const platform::ClassInfo& Gesture::staticClassInfo() {
  static const platform::ClassInfo info = [] {
    platform::ClassBuilder<Gesture> b("Gesture", &platform::Object::staticClassInfo());
    b.custom(
        "type", [](const Gesture& g) { return Value(g.type); },
        [](Gesture& g, const Value& v) { g.type = v.toString(); });
    b.custom(
        "config", [](const Gesture& g) { return g.config; },
        [](Gesture& g, const Value& v) {
          if (!v.isMap()) throw std::invalid_argument("Gesture.config must be a map");
          g.config = v;
        });
    b.custom(
        "requireGestureToFail",
        [](const Gesture& g) {
          // An unset gesture reads as null, not as a Value around an empty pointer.
          return g.requireGestureToFail ? Value(g.requireGestureToFail) : Value(nullptr);
        },
        [](Gesture& g, const Value& v) {
          auto other = v.as<Gesture>();
          if (!other) throw std::invalid_argument("Gesture.requireGestureToFail must be a Gesture");
          g.requireGestureToFail = std::move(other);
        });
    callbackField<&Gesture::recognized>(b, "recognized");
    callbackField<&Gesture::possible>(b, "possible");
    callbackField<&Gesture::failed>(b, "failed");
    callbackField<&Gesture::began>(b, "began");
    callbackField<&Gesture::changed>(b, "changed");
    callbackField<&Gesture::ended>(b, "ended");
    callbackField<&Gesture::cancelled>(b, "cancelled");
    return b.build();
  }();
  return info;
}

Gesture::Gesture(std::string type) : type(std::move(type)) {}

Gesture& Gesture::_set(std::string_view property, const Value& value) {
  // The name is checked before the value, so an unknown property throws even when the value is
  // null and nothing would be stored.
  if (!hasProperty(property))
    throw platform::ReflectionError("Property " + std::string(property) + " not found on Gesture");
  if (!value.isNullish()) setProperty(property, value);
  return *this;
}

// An empty function becomes null, which _set ignores: onRecognized with an empty function keeps
// the callback set before.
Value Gesture::toFunction(GestureCallback f) {
  if (!f) return Value(nullptr);
  return Value::function(
      [f = std::move(f)](const platform::ValueList& args) {
        // A call without an event as its first argument is dropped silently, as f needs a
        // reference to a real one.
        if (auto e = args.empty() ? nullptr : args[0].as<VornGestureEvent>()) f(*e);
        return Value();
      },
      "gesture callback");
}

Gesture& Gesture::onRecognized(GestureCallback f) {
  return _set("recognized", toFunction(std::move(f)));
}
Gesture& Gesture::onPossible(GestureCallback f) {
  return _set("possible", toFunction(std::move(f)));
}
Gesture& Gesture::onFailed(GestureCallback f) {
  return _set("failed", toFunction(std::move(f)));
}
Gesture& Gesture::onBegan(GestureCallback f) {
  return _set("began", toFunction(std::move(f)));
}
Gesture& Gesture::onChanged(GestureCallback f) {
  return _set("changed", toFunction(std::move(f)));
}
Gesture& Gesture::onEnded(GestureCallback f) {
  return _set("ended", toFunction(std::move(f)));
}
Gesture& Gesture::onCancelled(GestureCallback f) {
  return _set("cancelled", toFunction(std::move(f)));
}

Gesture& Gesture::gestureRecognizerShouldReceiveTouch(std::function<bool()> f) {
  Value fn = f ? Value::function([f = std::move(f)](const platform::ValueList&) { return Value(f()); },
                                 "shouldReceiveTouch")
               : Value(nullptr);
  // Unlike the callbacks, this goes through setConfig, so an empty f overwrites an earlier filter
  // with null.
  return setConfig("shouldReceiveTouch", fn);
}

Gesture& Gesture::requireGestureRecognizerToFail(std::shared_ptr<Gesture> g) {
  // A null g leaves the gesture already waited for in place, since _set skips null.
  return _set("requireGestureToFail", g ? Value(std::move(g)) : Value(nullptr));
}

Gesture& Gesture::setConfig(std::string_view key, const Value& value) {
  config.set(key, value);
  return *this;
}

const Value& Gesture::callbackFor(std::string_view state) const {
  // The result is a reference, so the value for unknown names has to outlive the call.
  static const Value none;
  if (state == "recognized") return recognized;
  if (state == "possible") return possible;
  if (state == "failed") return failed;
  if (state == "began") return began;
  if (state == "changed") return changed;
  if (state == "ended") return ended;
  if (state == "cancelled") return cancelled;
  return none;
}

}  // namespace vornGesture
