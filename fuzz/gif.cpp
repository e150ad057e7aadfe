// GIF files from downloads, first frame decoded.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "platform/runtime/GifDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::GifDecoder::Image image;
  try {
    // A successful decode must give one entry per pixel, 6 for a 3 x 2 image. Both factors are
    // widened first, so the product is formed in size_t.
    if (platform::GifDecoder::decode(data, size, image) &&
        image.argb.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
      __builtin_trap();
  } catch (const std::exception&) {
  }
  return 0;
}
