#pragma once
// One finger on the screen as views see it: its phase, where it is in
// window points, where it was, and how many taps it has made in a row.

#include "platform/native/Geometry.h"

namespace platform::native {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

struct Touch {
  TouchPhase phase = TouchPhase::Began;
  Point location;          // window points
  Point previousLocation;  // window points
  Point startLocation;     // where the finger went down, window points
  int tapCount = 1;
  // Put down with the two-finger modifier (a desktop's Ctrl or Alt).
  bool mirrored = false;
};

}  // namespace platform::native
