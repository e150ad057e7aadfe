#pragma once
// A bitmap in memory: premultiplied BGRA pixels (Cairo's ARGB32), read and
// written through unmultiplied 0xAARRGGBB colours. An opaque bitmap keeps
// every alpha at 255. Sizes must be 1..16384 per side; other sizes, and any
// use after dispose(), throw InvalidBitmapDataError.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/core/ByteArray.h"
#include "platform/runtime/IBitmapDrawable.h"
#include "platform/runtime/Matrix.h"
#include "platform/runtime/Point.h"
#include "platform/runtime/Rectangle.h"

typedef struct _cairo_surface cairo_surface_t;

namespace platform {

class InvalidBitmapDataError : public std::invalid_argument {
 public:
  InvalidBitmapDataError() : std::invalid_argument("Error #2015: Invalid BitmapData.") {}
};

class BitmapData;
using BitmapDataRef = std::shared_ptr<BitmapData>;

class BitmapData : public IBitmapDrawable {
 public:
  static constexpr int kMaxSide = 16384;

  // fillColor is 0xAARRGGBB (its alpha is ignored for an opaque bitmap).
  BitmapData(int width, int height, bool transparent = true, uint32_t fillColor = 0xFFFFFFFF);
  ~BitmapData() override;
  BitmapData(const BitmapData&) = delete;
  BitmapData& operator=(const BitmapData&) = delete;
  static BitmapDataRef create(int width, int height, bool transparent = true,
                              uint32_t fillColor = 0xFFFFFFFF) {
    return std::make_shared<BitmapData>(width, height, transparent, fillColor);
  }

  int width() const;
  int height() const;
  bool transparent() const { return transparent_; }
  Rectangle rect() const { return Rectangle(0, 0, width(), height()); }

  // Colours outside the bitmap read as 0 and are not written.
  uint32_t getPixel(int x, int y) const;    // 0xRRGGBB
  uint32_t getPixel32(int x, int y) const;  // 0xAARRGGBB, unmultiplied
  void setPixel(int x, int y, uint32_t rgb);
  void setPixel32(int x, int y, uint32_t argb);
  void fillRect(const Rectangle& r, uint32_t argb);

  // Copies a rectangle of src to destPoint, replacing the pixels there
  // (mergeAlpha: blending over them instead).
  void copyPixels(const BitmapData& src, const Rectangle& srcRect, const Point& destPoint,
                  bool mergeAlpha = false);
  // Draws a source over this bitmap through a matrix (identity when null).
  void draw(const IBitmapDrawable& source, const Matrix* matrix = nullptr, bool smoothing = false,
            const Rectangle* clipRect = nullptr);
  // The smallest rectangle holding every pixel whose (argb & mask) equals
  // color (findColor) or differs from it (!findColor); empty when none.
  Rectangle getColorBoundsRect(uint32_t mask, uint32_t color, bool findColor = true) const;

  // Pixels of a rectangle as big-endian ARGB words, row by row.
  std::vector<uint8_t> getPixels(const Rectangle& r) const;
  // Reads ARGB words from the byte array's position into a rectangle.
  // Throws EOFError when the bytes run out (pixels set so far stay).
  void setPixels(const Rectangle& r, ByteArray& bytes);

  BitmapDataRef clone() const;
  void dispose();
  bool isDisposed() const { return surface_ == nullptr; }

  // Raw access: premultiplied native-endian ARGB32, `stride` bytes per row.
  cairo_surface_t* surface() const;
  uint8_t* data();
  const uint8_t* data() const;
  int stride() const;
  // Call after changing the pixels through data().
  void markDirty();

  void drawTo(cairo_t* cr, bool smoothing) const override;

  static uint32_t premultiply(uint32_t argb);
  static uint32_t unmultiply(uint32_t premultiplied);

 private:
  void check() const;
  void forceOpaque(int x0, int y0, int w, int h);

  cairo_surface_t* surface_ = nullptr;
  bool transparent_;
};

}  // namespace platform
