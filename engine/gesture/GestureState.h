#pragma once
// Gesture states. A state's name is also the name of the description field
// that holds the callback for it.

namespace vornGesture {

struct GestureState {
  static constexpr const char* POSSIBLE = "possible";
  static constexpr const char* RECOGNIZED = "recognized";
  static constexpr const char* FAILED = "failed";
  static constexpr const char* BEGAN = "began";
  static constexpr const char* CHANGED = "changed";
  static constexpr const char* ENDED = "ended";
  static constexpr const char* CANCELLED = "cancelled";
};

}  // namespace vornGesture
