#pragma once
// Pictures of the phone UI through the one painting path (ViewPainter):
// a view and everything in it, at a number of pixels per point, on an
// opaque black ground (the window's) or transparent. A window is pictured
// as it is presented: turned to the interface's orientation, width and
// height exchanged for landscape.

#include "platform/native/View.h"
#include "platform/runtime/BitmapData.h"

namespace platform::native {

struct PixelsPerPoint {
  double value = 1;
};

class Snapshot {
 public:
  static BitmapDataRef render(const View& view, PixelsPerPoint scale, bool opaque = true);
  // Writes the picture as a PNG; throws std::runtime_error when it cannot.
  static void writePNG(const View& view, PixelsPerPoint scale, const std::string& path);
};

}  // namespace platform::native
