// JPEG files from downloads and caches, decoded to a bitmap.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "platform/runtime/BitmapData.h"
#include "platform/runtime/JPEGCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    if (auto bmp = platform::JPEGCodec::decode(data, size)) (void)bmp->width();
  } catch (const std::exception&) {
  }
  return 0;
}
