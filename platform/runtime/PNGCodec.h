#pragma once
// PNG files to and from bitmaps (8-bit RGBA; opaque bitmaps as RGB).
// Decoding accepts any PNG libpng reads (palette, grey, 16-bit, interlaced)
// and throws ImageDecodeError for broken data or sizes a bitmap cannot have.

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
