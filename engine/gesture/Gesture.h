#pragma once
// One gesture description: its type, configuration, the gesture it waits to
// fail and its callbacks by state. Descriptions are fluent: every operation
// returns the description. Make them with std::make_shared; GestureVars and
// requireGestureRecognizerToFail keep them by shared pointer.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Object.h"
#include "platform/core/Value.h"

namespace vornGesture {

class VornGestureEvent;

// A gesture callback: a plain function of the recognizer's result event.
using GestureCallback = std::function<void(VornGestureEvent&)>;

class Gesture : public platform::Object {
  PLATFORM_OBJECT(Gesture)
 public:
  explicit Gesture(std::string type = "");

  std::string type;
  platform::Value config = platform::Value::map();
  std::shared_ptr<Gesture> requireGestureToFail;
  // Callbacks by state: function values (or undefined when not set).
  platform::Value recognized, possible, failed, began, changed, ended, cancelled;

  // Stores value in the field named property; a null or undefined value leaves
  // the field as it is. Unknown names throw platform::ReflectionError; a value
  // of the wrong kind for the field throws std::invalid_argument.
  Gesture& _set(std::string_view property, const platform::Value& value);
  Gesture& prop(std::string_view property, const platform::Value& value) { return _set(property, value); }

  Gesture& onRecognized(GestureCallback f);
  Gesture& onPossible(GestureCallback f);
  Gesture& onFailed(GestureCallback f);
  Gesture& onBegan(GestureCallback f);
  Gesture& onChanged(GestureCallback f);
  Gesture& onEnded(GestureCallback f);
  Gesture& onCancelled(GestureCallback f);
  // Stores f in config under "shouldReceiveTouch".
  Gesture& gestureRecognizerShouldReceiveTouch(std::function<bool()> f);
  Gesture& requireGestureRecognizerToFail(std::shared_ptr<Gesture> g);
  // Stores value under key in config, null included.
  Gesture& setConfig(std::string_view key, const platform::Value& value);

  // The callback field of a state name ("recognized", "possible", ...);
  // undefined for other names.
  const platform::Value& callbackFor(std::string_view state) const;

  // A gesture callback as a function value taking the event as its argument.
  static platform::Value toFunction(GestureCallback f);
};

}  // namespace vornGesture
