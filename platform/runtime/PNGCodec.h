#pragma once
// PNG files to and from bitmaps (8-bit RGBA; opaque bitmaps as RGB).
// Decoding accepts any PNG libpng reads (palette, grey, 16-bit, interlaced,
// a deflate window declared smaller than the data uses) and throws
// ImageDecodeError for broken data, sizes over ImageBudget, chunks longer than
// the bytes present, or image data too short to hold the size it claims. Once
// every row is read, damage after the rows (a missing or cut end chunk) is
// logged and the image kept.

#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/core/ByteArray.h"
#include "platform/runtime/BitmapData.h"

namespace platform {

class ImageDecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class PNGCodec {
 public:
  static ByteArrayRef encode(const BitmapData& bmp);
  static BitmapDataRef decode(const uint8_t* data, size_t size);
  static BitmapDataRef decode(const ByteArray& bytes) { return decode(bytes.data(), bytes.length()); }
  static bool isPNG(const uint8_t* data, size_t size);

  // File helpers (tests, snapshots). writeFile throws std::runtime_error on I/O failure.
  static void writeFile(const BitmapData& bmp, const std::string& path);
  static BitmapDataRef readFile(const std::string& path);
};

}  // namespace platform
