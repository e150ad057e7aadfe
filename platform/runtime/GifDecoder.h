#pragma once
// Decodes the first frame of a GIF image into 32-bit ARGB pixels (not
// premultiplied), row by row from the top left, on the logical screen size.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class GifDecoder {
 public:
  struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;
  };
  static bool isGif(const uint8_t* data, size_t size);
  // False when the data is not a GIF or is damaged.
  static bool decode(const uint8_t* data, size_t size, Image& out);
  // Larger images are refused (pixels of width * height).
  static constexpr size_t kMaxPixels = size_t(1) << 26;
};

}  // namespace platform
