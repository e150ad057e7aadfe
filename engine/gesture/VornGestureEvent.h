#pragma once
// The result handed to every gesture callback. Never dispatched through the
// display list: each recognizer keeps one and calls its callbacks with it
// directly (the swipe makes a fresh one per recognition).

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/EventDispatcher.h"
#include "platform/runtime/Point.h"

namespace vornGesture {

class GestureManager;

class VornGestureEvent : public platform::Event {
  PLATFORM_OBJECT(VornGestureEvent)
 public:
  static constexpr const char* VORN_GESTURE = "vornGesture";

  VornGestureEvent(std::string type, const std::shared_ptr<GestureManager>& gm, std::string state = "");

  // The manager of the recognizer (null once the manager is gone).
  std::shared_ptr<GestureManager> gm() const { return gm_.lock(); }

  // "possible" callbacks: whether the gesture is still possible.
  bool possible = false;
  // The state name set before each callback.
  std::string state;
  // Pinch and rotation: the gesture centre in the target's local coordinates.
  std::optional<platform::Point> localLocation;
  // Pan and swipe: the touch's last step; pinch: movement of the centre;
  // rotation: movement of the pivot (stage pixels).
  double dx = NAN;
  double dy = NAN;
  // Pinch: ratio of the finger distances.
  double dScale = NAN;
  // Rotation: angle change in radians.
  double rotation = NAN;
  // Swipe: seconds between its last two move samples.
  double interval = NAN;

 private:
  std::weak_ptr<GestureManager> gm_;
};

}  // namespace vornGesture
