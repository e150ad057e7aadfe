#pragma once
// Keys of a gesture description's config map read by the recognizers.
// ("shouldReceiveTouch" is read by every recognizer; see Gesture.)

namespace vornGesture {

struct GestureConfigKey {
  static constexpr const char* MAX_DIST = "max_dist";             // unsigned stage pixels
  static constexpr const char* TIME_THRESHOLD = "timeThreshold";  // milliseconds
  static constexpr const char* POINT_MODE = "pointMode";          // Boolean
};

}  // namespace vornGesture
