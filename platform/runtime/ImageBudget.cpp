/*
 * Judges an image's claimed size by side length and pixel count, and turns a refusal into an
 * exception.
 */
#include "platform/runtime/ImageBudget.h"

#include <string>

#include "platform/runtime/BitmapData.h"
#include "platform/runtime/PNGCodec.h"

namespace platform {

bool ImageBudget::fits(int64_t width, int64_t height) {
  // Sides are tested first, so negative values never reach the unsigned casts; 4097 x 4096 exceeds
  // the pixel limit.
  return width > 0 && height > 0 && width <= BitmapData::kMaxSide && height <= BitmapData::kMaxSide &&
         static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= kMaxPixels;
}

void ImageBudget::check(const char* format, int64_t width, int64_t height) {
  if (fits(width, height)) return;
  const char* what = width > 0 && height > 0 ? " image too large: " : " image size out of range: ";
  throw ImageDecodeError(std::string(format) + what + std::to_string(width) + " x " + std::to_string(height));
}

}  // namespace platform
