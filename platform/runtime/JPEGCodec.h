#pragma once
// JPEG files to and from bitmaps (baseline, 4:2:0 chroma; alpha is dropped
// as if drawn over black, since stored pixels are premultiplied).

#include <cstdint>

#include "platform/core/ByteArray.h"
#include "platform/runtime/BitmapData.h"
#include "platform/runtime/ImageBudget.h"
#include "platform/runtime/PNGCodec.h"

namespace platform {

class JPEGCodec {
 public:
  // quality 1..100
  static ByteArrayRef encode(const BitmapData& bmp, int quality = 80);
  // Throws ImageDecodeError for data that is not a readable JPEG, a size over
  // ImageBudget, or a baseline image with fewer bytes than its blocks need.
  // Warnings (stray bytes, data ending early) and chroma sampling without a
  // usual name (4:1:0) do not stop decoding.
  static BitmapDataRef decode(const uint8_t* data, size_t size);
  static BitmapDataRef decode(const ByteArray& bytes) { return decode(bytes.data(), bytes.length()); }
  static bool isJPEG(const uint8_t* data, size_t size);
};

}  // namespace platform
