#pragma once
// Bitmap and geometry helpers: skewing matrices (used by the rig on every
// frame), rotating points and bitmaps, mirroring, trimming transparent
// borders, a simple pixel blob, and snapshots of the scene graph.
//
// Pixel blob: the width as a big-endian unsigned 32-bit number, then every
// pixel row by row as alpha, red, green, blue (not premultiplied); the height
// follows from the length.
//
// Null arguments where an object is required throw std::runtime_error with
// the null-reference message.

#include <cstdint>
#include <memory>

#include "platform/core/ByteArray.h"
#include "platform/runtime/BitmapData.h"
#include "platform/runtime/Matrix.h"
#include "platform/runtime/Point.h"

namespace platform {
class DisplayObject;
class Stage;
}  // namespace platform

namespace tarvine {

class BitmapUtil {
 public:
  // The trimmed image, the size of the scaled image before trimming, and the
  // trimmed image's top-left corner as fractions of that size.
  struct TrimResult {
    platform::BitmapDataRef bitmap;
    platform::Point size;
    platform::Point offset;
  };

  BitmapUtil() = default;

  static double degreesToRadians(double degrees);
  // Appends a skew (radians) to the matrix.
  static void skew(platform::Matrix* matrix, double skewX, double skewY);
  // s rotated about c by degrees, rounded to whole numbers (halves upward).
  static platform::Point rotatePoint(const platform::Point* s, const platform::Point* c, double degree);
  // A rotated copy of the same size (corners cut off); data itself for a zero or NaN angle.
  static platform::BitmapDataRef rotate(const platform::BitmapDataRef& data, double angle);
  static platform::BitmapDataRef reverseHorizontal(const platform::BitmapDataRef& source);
  static TrimResult cutSideTransparent(const platform::BitmapDataRef& source, double scale = 1);
  // The non-transparent part of source in a new bitmap (source itself when
  // nothing or everything is transparent); point gets the part's corner as
  // fractions of the source size.
  platform::BitmapDataRef clearTransparent(const platform::BitmapDataRef& source, platform::Point* point,
                                           bool transparent = true, uint32_t fillColor = 0);
  static platform::ByteArrayRef bitmapDataToByteArray(const platform::BitmapDataRef& target);
  static platform::BitmapDataRef byteArrayToBitmapData(const platform::ByteArrayRef& data);
  // The stage's own snapshot (the current scene graph's stage, or the one given).
  static platform::BitmapDataRef prtScToBitmapData(platform::BitmapDataRef destination = nullptr,
                                                   bool transparent = true);
  static platform::BitmapDataRef prtScToBitmapData(platform::Stage& stage,
                                                   platform::BitmapDataRef destination, bool transparent);
  // A display object alone, drawn in its own space from the top-left of its bounds.
  static platform::BitmapDataRef prtScByDisplayToBitmapData(
      const std::shared_ptr<platform::DisplayObject>& displayObject, bool transparentBackground = true,
      uint32_t backgroundColor = 4294967295u);
};

}  // namespace tarvine
