#pragma once
// Decodes the first frame of a GIF image into 32-bit ARGB pixels (not
// premultiplied), row by row from the top left, on the logical screen size.
// Only the first frame is read; a screen larger than ImageBudget allows is
// refused before anything is allocated, and the frame is read a row at a
// time, clipped to the screen.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/runtime/BitmapData.h"

namespace platform {

class GifDecoder {
 public:
  struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;
  };
  static bool isGif(const uint8_t* data, size_t size);
  // False when the data is not a GIF, is too large, or its first frame is
  // damaged; `out` is left as it was then.
  static bool decode(const uint8_t* data, size_t size, Image& out);
  // The same frame written straight into a bitmap of the screen size (GIF
  // pixels are opaque or clear, so their premultiplied form is the colour
  // itself); null where decode() is false.
  static BitmapDataRef decodeBitmap(const uint8_t* data, size_t size);
};

}  // namespace platform
