/*
 * Defines gesture event names as compile-time text constants, without state or behaviour. They are
 * plain char pointers, so == between two of them compares addresses, not text; spelling matters
 * too, since "doubleTap" has a capital and "taphold" has none.
 */
#pragma once
// Names of the gesture events.

namespace tarvine {

class TouchEventType {
 public:
  static constexpr const char* TYPE_TAP = "tap";
  static constexpr const char* TYPE_HOVER = "hover";
  static constexpr const char* TYPE_DOUBLE_TAP = "doubleTap";
  static constexpr const char* TYPE_HOLD = "hold";
  static constexpr const char* TYPE_PAN_BEGAN = "pan.began";
  static constexpr const char* TYPE_PAN_CHANGED = "pan.changed";
  static constexpr const char* TYPE_PAN_ENDED = "pan.ended";
  static constexpr const char* TYPE_SWIPE = "swipe";
  static constexpr const char* TYPE_PINCH = "pinch";
  static constexpr const char* TYPE_ROTATE = "rotate";
  static constexpr const char* TYPE_TAPHOLD = "taphold";
};

}  // namespace tarvine
