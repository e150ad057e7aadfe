/*
 * Keeps the pixels in one Cairo image surface and converts colours on the way in and out, so
 * callers deal in plain ARGB while memory holds premultiplied values. Code that touches the memory
 * directly flushes Cairo before and marks the surface dirty after writing; otherwise Cairo could
 * work from stale contents. Rectangle calls are first cut down to whole pixels inside the bitmap.
 * Opaque bitmaps get alpha 255 either in the colour before it is stored or, after Cairo has drawn,
 * through forceOpaque(). Disposal leaves a null surface, which check() turns into an exception.
 */
#include "platform/runtime/BitmapData.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {
inline uint32_t* row(cairo_surface_t* s, int y) {
  // The stride counts bytes and may exceed width * 4, so the offset is added before the cast. y is
  // not checked here; callers clip it first.
  return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) +
                                     static_cast<size_t>(y) * cairo_image_surface_get_stride(s));
}

// Integer pixel bounds of a rectangle clipped to (0, 0, w, h).
bool clipToPixels(const Rectangle& r, int w, int h, int& x0, int& y0, int& x1, int& y1) {
  // Written as negations so that a NaN size is refused too.
  if (!(r.width > 0) || !(r.height > 0)) return false;
  x0 = static_cast<int>(std::max(0.0, std::floor(r.x)));
  y0 = static_cast<int>(std::max(0.0, std::floor(r.y)));
  // The far edge is floored as a sum, not the width alone: x 1.6 and width 2 end at 3.6, so
  // columns 1 and 2 are covered. The end is exclusive, and a sliver such as x 0.5, width 0.4
  // covers nothing.
  x1 = static_cast<int>(std::min<double>(w, std::floor(r.x + r.width)));
  y1 = static_cast<int>(std::min<double>(h, std::floor(r.y + r.height)));
  return x1 > x0 && y1 > y0;
}
}  // namespace

uint32_t BitmapData::premultiply(uint32_t argb) {
  uint32_t a = argb >> 24;
  if (a == 255) return argb;
  if (a == 0) return 0;
  // Adding 127 rounds to the nearest value: 200 at alpha 128 gives 25727 / 255 = 100.
  auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
  return (a << 24) | (mul((argb >> 16) & 0xff) << 16) | (mul((argb >> 8) & 0xff) << 8) | mul(argb & 0xff);
}

uint32_t BitmapData::unmultiply(uint32_t p) {
  uint32_t a = p >> 24;
  if (a == 255) return p;
  if (a == 0) return 0;
  // Undoes premultiply() only approximately: 100 at alpha 128 gives 25564 / 128 = 199, not the
  // original 200. The cap matters for a component larger than its alpha, which would otherwise
  // spill into the next channel.
  auto div = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
  return (a << 24) | (div((p >> 16) & 0xff) << 16) | (div((p >> 8) & 0xff) << 8) | div(p & 0xff);
}

BitmapData::BitmapData(int width, int height, bool transparent, uint32_t fillColor)
    : transparent_(transparent) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) throw InvalidBitmapDataError();
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  // Cairo reports failure through an error surface, not a null pointer. It is released here
  // because the destructor does not run when a constructor throws.
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    throw InvalidBitmapDataError();
  }
  uint32_t px = premultiply(transparent ? fillColor : (fillColor | 0xFF000000u));
  for (int y = 0; y < height; ++y) std::fill_n(row(surface_, y), width, px);
  cairo_surface_mark_dirty(surface_);
}

BitmapData::~BitmapData() {
  dispose();
}

void BitmapData::dispose() {
  if (surface_) cairo_surface_destroy(surface_);
  // Clearing the pointer makes a second dispose(), or the destructor after one, do nothing.
  surface_ = nullptr;
}

void BitmapData::check() const {
  if (!surface_) throw InvalidBitmapDataError();
}

int BitmapData::width() const {
  check();
  return cairo_image_surface_get_width(surface_);
}
int BitmapData::height() const {
  check();
  return cairo_image_surface_get_height(surface_);
}

cairo_surface_t* BitmapData::surface() const {
  check();
  return surface_;
}
uint8_t* BitmapData::data() {
  check();
  // Pending Cairo drawing has to reach memory before the caller looks at it.
  cairo_surface_flush(surface_);
  return cairo_image_surface_get_data(surface_);
}
const uint8_t* BitmapData::data() const {
  check();
  cairo_surface_flush(surface_);
  return cairo_image_surface_get_data(surface_);
}
int BitmapData::stride() const {
  check();
  return cairo_image_surface_get_stride(surface_);
}
void BitmapData::markDirty() {
  check();
  cairo_surface_mark_dirty(surface_);
}

uint32_t BitmapData::getPixel32(int x, int y) const {
  check();
  if (x < 0 || y < 0 || x >= width() || y >= height()) return 0;
  cairo_surface_flush(surface_);
  return unmultiply(row(surface_, y)[x]);
}

uint32_t BitmapData::getPixel(int x, int y) const {
  return getPixel32(x, y) & 0xFFFFFF;
}

void BitmapData::setPixel32(int x, int y, uint32_t argb) {
  check();
  if (x < 0 || y < 0 || x >= width() || y >= height()) return;
  cairo_surface_flush(surface_);
  row(surface_, y)[x] = premultiply(transparent_ ? argb : (argb | 0xFF000000u));
  cairo_surface_mark_dirty(surface_);
}

void BitmapData::setPixel(int x, int y, uint32_t rgb) {
  check();
  if (x < 0 || y < 0 || x >= width() || y >= height()) return;
  cairo_surface_flush(surface_);
  // Keeps the pixel's alpha.
  uint32_t old = unmultiply(row(surface_, y)[x]);
  // The stored colour is premultiplied, so alpha is taken from the old pixel and the new colour is
  // scaled by it. At alpha 0 the result is 0 again and the colour is not retained.
  row(surface_, y)[x] = premultiply((old & 0xFF000000u) | (rgb & 0xFFFFFF));
  cairo_surface_mark_dirty(surface_);
}

void BitmapData::fillRect(const Rectangle& r, uint32_t argb) {
  check();
  int x0, y0, x1, y1;
  if (!clipToPixels(r, width(), height(), x0, y0, x1, y1)) return;
  cairo_surface_flush(surface_);
  uint32_t px = premultiply(transparent_ ? argb : (argb | 0xFF000000u));
  for (int y = y0; y < y1; ++y) std::fill(row(surface_, y) + x0, row(surface_, y) + x1, px);
  cairo_surface_mark_dirty(surface_);
}

// Turns the pixels of a region opaque at their unmultiplied colour: 0x80640000 becomes 0xFFC70000.
// Setting alpha alone would leave the darker premultiplied colour. The region is clipped here, so
// callers may pass one that overhangs the bitmap.
void BitmapData::forceOpaque(int x0, int y0, int w, int h) {
  cairo_surface_flush(surface_);
  for (int y = std::max(0, y0); y < std::min(height(), y0 + h); ++y) {
    uint32_t* r = row(surface_, y);
    for (int x = std::max(0, x0); x < std::min(width(), x0 + w); ++x) r[x] = unmultiply(r[x]) | 0xFF000000u;
  }
  cairo_surface_mark_dirty(surface_);
}

void BitmapData::copyPixels(const BitmapData& src, const Rectangle& srcRect, const Point& destPoint,
                            bool mergeAlpha) {
  check();
  src.check();
  int sx0, sy0, sx1, sy1;
  if (!clipToPixels(srcRect, src.width(), src.height(), sx0, sy0, sx1, sy1)) return;
  // Whatever clipping cut from the left or top of the source also shifts the target: a source x of
  // -3 starts at 0, so destination 10 becomes 13.
  int dx = static_cast<int>(std::floor(destPoint.x)) + (sx0 - static_cast<int>(std::floor(srcRect.x)));
  int dy = static_cast<int>(std::floor(destPoint.y)) + (sy0 - static_cast<int>(std::floor(srcRect.y)));
  int w = sx1 - sx0, h = sy1 - sy0;
  cairo_t* cr = cairo_create(surface_);
  cairo_set_operator(cr, mergeAlpha ? CAIRO_OPERATOR_OVER : CAIRO_OPERATOR_SOURCE);
  // The offset lines up source pixel (sx0, sy0) with (dx, dy); with sx0 5 and dx 20 the source is
  // shifted by 15.
  cairo_set_source_surface(cr, src.surface_, dx - sx0, dy - sy0);
  cairo_rectangle(cr, dx, dy, w, h);
  cairo_fill(cr);
  cairo_destroy(cr);
  // Either operator can leave alpha below 255 when the source is translucent.
  if (!transparent_) forceOpaque(dx, dy, w, h);
}

void BitmapData::draw(const IBitmapDrawable& source, const Matrix* matrix, bool smoothing,
                      const Rectangle* clipRect) {
  check();
  cairo_t* cr = cairo_create(surface_);
  // The clip is set before the matrix, so it is measured in this bitmap's pixels and is not scaled
  // or rotated with the source.
  if (clipRect) {
    cairo_rectangle(cr, clipRect->x, clipRect->y, clipRect->width, clipRect->height);
    cairo_clip(cr);
  }
  if (matrix) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, matrix->a, matrix->b, matrix->c, matrix->d, matrix->tx, matrix->ty);
    cairo_transform(cr, &m);
  }
  source.drawTo(cr, smoothing);
  cairo_destroy(cr);
  // How far the source painted is not known here, so the whole bitmap is gone over.
  if (!transparent_) forceOpaque(0, 0, width(), height());
}

void BitmapData::drawTo(cairo_t* cr, bool smoothing) const {
  check();
  // The context belongs to the caller; saving it keeps the source and antialias changes made here
  // from leaking into later drawing.
  cairo_save(cr);
  cairo_set_source_surface(cr, surface_, 0, 0);
  // The filter belongs to the pattern that the call above has just created, so it must be set
  // after it.
  cairo_pattern_set_filter(cairo_get_source(cr), smoothing ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
  // Without smoothing, edges are not antialiased either: whole pixels only.
  if (!smoothing) cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_rectangle(cr, 0, 0, width(), height());
  cairo_fill(cr);
  cairo_restore(cr);
}

Rectangle BitmapData::getColorBoundsRect(uint32_t mask, uint32_t color, bool findColor) const {
  check();
  cairo_surface_flush(surface_);
  int w = width(), h = height();
  // Starts as an inside-out box, so the first match sets all four edges, and a maxX still at -1
  // means nothing matched.
  int minX = w, minY = h, maxX = -1, maxY = -1;
  for (int y = 0; y < h; ++y) {
    const uint32_t* r = row(surface_, y);
    for (int x = 0; x < w; ++x) {
      // The last comparison inverts the test when findColor is false. Mask 0xFF000000 with colour
      // 0 and findColor false thus bounds the pixels that are not fully transparent.
      bool match = ((unmultiply(r[x]) & mask) == (color & mask)) == findColor;
      if (match) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
    }
  }
  if (maxX < 0) return Rectangle();
  // Both edges are inclusive, hence the + 1: columns 2 to 4 make a width of 3.
  return Rectangle(minX, minY, maxX - minX + 1, maxY - minY + 1);
}

std::vector<uint8_t> BitmapData::getPixels(const Rectangle& r) const {
  check();
  std::vector<uint8_t> out;
  int x0, y0, x1, y1;
  if (!clipToPixels(r, width(), height(), x0, y0, x1, y1)) return out;
  cairo_surface_flush(surface_);
  out.reserve(static_cast<size_t>(x1 - x0) * (y1 - y0) * 4);
  for (int y = y0; y < y1; ++y) {
    const uint32_t* rw = row(surface_, y);
    for (int x = x0; x < x1; ++x) {
      uint32_t p = unmultiply(rw[x]);
      // Shifting out the bytes fixes their order whatever the machine's endianness.
      out.push_back(static_cast<uint8_t>(p >> 24));
      out.push_back(static_cast<uint8_t>(p >> 16));
      out.push_back(static_cast<uint8_t>(p >> 8));
      out.push_back(static_cast<uint8_t>(p));
    }
  }
  return out;
}

void BitmapData::setPixels(const Rectangle& r, ByteArray& bytes) {
  check();
  int x0, y0, x1, y1;
  if (!clipToPixels(r, width(), height(), x0, y0, x1, y1)) return;
  cairo_surface_flush(surface_);
  try {
    for (int y = y0; y < y1; ++y) {
      uint32_t* rw = row(surface_, y);
      for (int x = x0; x < x1; ++x) {
        // Words are consumed for the clipped area only; pixels outside the bitmap take none from
        // the array.
        uint32_t argb = bytes.readUnsignedInt();
        rw[x] = premultiply(transparent_ ? argb : (argb | 0xFF000000u));
      }
    }
  } catch (...) {
    // Rows already written stay, so Cairo must hear of them before the error goes on.
    cairo_surface_mark_dirty(surface_);
    throw;
  }
  cairo_surface_mark_dirty(surface_);
}

BitmapDataRef BitmapData::clone() const {
  check();
  // The stored words are then copied as they are, row by row, which avoids another rounding of the
  // colours and does not rely on equal strides.
  auto copy = create(width(), height(), transparent_, 0);
  cairo_surface_flush(surface_);
  for (int y = 0; y < height(); ++y)
    std::memcpy(row(copy->surface_, y), row(surface_, y), static_cast<size_t>(width()) * 4);
  cairo_surface_mark_dirty(copy->surface_);
  return copy;
}

}  // namespace platform
