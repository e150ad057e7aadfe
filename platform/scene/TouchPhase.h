#pragma once
// The phases of a touch: a pointer without contact (hover), a finger coming
// down (began), moving (moved), staying put while other touches change
// (stationary) and lifting (ended).

namespace platform {

enum class TouchPhase { Hover, Began, Moved, Stationary, Ended };

// "hover", "began", "moved", "stationary", "ended".
inline const char* touchPhaseName(TouchPhase p) {
  switch (p) {
    case TouchPhase::Hover:
      return "hover";
    case TouchPhase::Began:
      return "began";
    case TouchPhase::Moved:
      return "moved";
    case TouchPhase::Stationary:
      return "stationary";
    case TouchPhase::Ended:
      return "ended";
  }
  return "";
}

}  // namespace platform
