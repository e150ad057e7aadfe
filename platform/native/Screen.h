#pragma once
// The phone's main screen as the UI sees it: its size in points (375 x 667
// unless the host or a test says otherwise) and how many pixels a point is.
// A reset of the process-wide instances puts the default phone back.

#include "platform/core/ProcessWide.h"
#include "platform/native/Geometry.h"

namespace platform::native {

class Screen {
 public:
  static Rect mainBounds() { return {0, 0, size_.width, size_.height}; }
  static double pixelsPerPoint() { return scale_; }
  static void setMain(Size points, double pixelsPerPoint) {
    static const bool registered = ProcessWide::registerReset("Screen", [] {
      size_ = Size{375, 667};
      scale_ = 2;
    });
    (void)registered;
    size_ = points;
    scale_ = pixelsPerPoint;
  }

 private:
  static inline Size size_{375, 667};
  static inline double scale_ = 2;
};

}  // namespace platform::native
