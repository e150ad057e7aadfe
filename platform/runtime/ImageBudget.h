#pragma once
// The most pixels an image decoder may allocate for outside bytes. Every
// decoder checks the size a header claims against it before it allocates any
// pixels, and each also checks that the bytes present could hold that many.
//
// kMaxPixels is 4096 x 4096 (64 MiB as a bitmap): the largest texture the
// application loads is a 4096-square atlas; backgrounds are 1280 x 720 and
// full screens 1242 x 2208. Each side is also limited to BitmapData::kMaxSide.

#include <cstdint>

namespace platform {

class ImageBudget {
 public:
  static constexpr uint64_t kMaxPixels = uint64_t(4096) * 4096;

  ImageBudget() = delete;
  // Whether a width x height image may be decoded.
  static bool fits(int64_t width, int64_t height);
  // Throws ImageDecodeError ("<format> image too large: <w> x <h>") unless it fits.
  static void check(const char* format, int64_t width, int64_t height);
};

}  // namespace platform
