#pragma once
// Names of the gesture types. Each keys both the map built by GestureVars and
// the manager's registry of recognizer classes.

namespace vornGesture {

struct GestureType {
  static constexpr const char* TAP = "tap";
  static constexpr const char* DOUBLE_TAP = "doubleTap";
  static constexpr const char* HOLD = "hold";
  static constexpr const char* PAN = "pan";
  static constexpr const char* SWIPE = "swipe";
  static constexpr const char* PINCH = "pinch";
  static constexpr const char* ROTATE = "rotate";
  static constexpr const char* HOVER = "hover";
  static constexpr const char* TAPHOLD = "taphold";
};

}  // namespace vornGesture
