/*
 * Draws an object with a soft coloured halo. renderFiltered renders the object alone into an
 * offscreen bitmap covering its visible part, gets a halo for that bitmap, and lays first the halo
 * and then the bitmap onto the painter. The halo comes from makeGlow, or from kept_ when keptFits
 * finds the same pixels and settings as last time. An area that is empty or too large for a bitmap
 * is drawn without a halo.
 */
#include "platform/scene/GlowFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/scene/DisplayObject.h"
#include "platform/scene/Painter.h"

namespace platform {

namespace {

// One horizontal and one vertical box-blur pass of radius r over an alpha plane.
void boxBlur(std::vector<float>& plane, int w, int h, int r) {
  if (r <= 0) return;
  std::vector<float> tmp(plane.size());
  // The divisor stays 2r + 1 at the borders too, where the missing samples count as zero, so the
  // blur fades out towards the edges.
  float norm = 1.0f / static_cast<float>(2 * r + 1);
  for (int y = 0; y < h; ++y) {
    const float* row = &plane[static_cast<size_t>(y) * w];
    float* out = &tmp[static_cast<size_t>(y) * w];
    float acc = 0;
    for (int x = -r; x <= r; ++x) acc += (x >= 0 && x < w) ? row[x] : 0;
    // A running sum gains the sample entering the window and loses the one leaving it, so the cost
    // does not grow with r. With r = 1 the row 0 0 1 0 0 becomes 0, 1/3, 1/3, 1/3, 0.
    for (int x = 0; x < w; ++x) {
      out[x] = acc * norm;
      int add = x + r + 1, sub = x - r;
      if (add < w) acc += row[add];
      if (sub >= 0) acc -= row[sub];
    }
  }
  for (int x = 0; x < w; ++x) {
    float acc = 0;
    for (int y = -r; y <= r; ++y) acc += (y >= 0 && y < h) ? tmp[static_cast<size_t>(y) * w + x] : 0;
    for (int y = 0; y < h; ++y) {
      plane[static_cast<size_t>(y) * w + x] = acc * norm;
      int add = y + r + 1, sub = y - r;
      if (add < h) acc += tmp[static_cast<size_t>(add) * w + x];
      if (sub >= 0) acc -= tmp[static_cast<size_t>(sub) * w + x];
    }
  }
}

}  // namespace

void GlowFilter::renderFiltered(Painter& painter, DisplayObject& obj, double parentAlpha) {
  Matrix m = painter.currentMatrix();
  // The square root of the determinant is the mean scale of the matrix: at double size a blur of 4
  // gives a radius of 8.
  double scale = std::sqrt(std::abs(m.a * m.d - m.b * m.c));
  double reach = std::max(0.0, blur_) * scale;
  // The comparison comes before the cast because an infinite, NaN or huge reach does not fit an
  // int; all of these end up at kMaxSide.
  int radius = reach < BitmapData::kMaxSide ? static_cast<int>(std::ceil(reach)) : BitmapData::kMaxSide;
  Rectangle clip = painter.clipBounds();
  if (clip.isEmpty()) return;
  Rectangle dev = m.transformBounds(obj.getBounds(&obj));
  // Only the part that can show: the clip, grown by the blur.
  double margin = 3.0 * radius;
  double x0 = std::max(std::floor(dev.x - margin), clip.x - margin);
  double y0 = std::max(std::floor(dev.y - margin), clip.y - margin);
  double x1 = std::min(std::ceil(dev.right() + margin), clip.right() + margin);
  double y1 = std::min(std::ceil(dev.bottom() + margin), clip.bottom() + margin);
  // Written as a negation so that NaN bounds fail as well and take the plain drawing.
  if (!(x1 - x0 > 0 && y1 - y0 > 0 && x1 - x0 <= BitmapData::kMaxSide && y1 - y0 <= BitmapData::kMaxSide)) {
    obj.render(painter, parentAlpha);
    return;
  }
  int w = static_cast<int>(x1 - x0), h = static_cast<int>(y1 - y0);

  // The object alone, in device pixels, at full opacity of its own alpha.
  auto img = BitmapData::create(w, h, true, 0);
  {
    cairo_t* sub = cairo_create(img->surface());
    // Shifts device pixel (x0, y0) to the bitmap's corner. The object's matrix is added after it
    // and so acts on points first.
    cairo_translate(sub, -x0, -y0);
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
    cairo_transform(sub, &cm);
    {
      // The inner scope ends the painter before the context it draws with is destroyed.
      Painter p(sub);
      obj.render(p, parentAlpha);
    }
    cairo_destroy(sub);
  }

  if (!keptFits(*img, radius)) {
    // kept_ shares img rather than copying it, so the bitmap must not be changed later or the next
    // comparison would be against wrong pixels.
    kept_ = {img, makeGlow(*img, radius), radius, color_, alpha_, strength_};
    ++glowsMade_;
  }

  // The rendered alpha already holds the object's alpha.
  painter.drawDevicePixels(kept_.glow, static_cast<int>(x0), static_cast<int>(y0));
  painter.drawDevicePixels(img, static_cast<int>(x0), static_cast<int>(y0));
}

bool GlowFilter::keptFits(const BitmapData& drawn, int radius) const {
  const BitmapData* k = kept_.drawn.get();
  if (!k || !kept_.glow || k->width() != drawn.width() || k->height() != drawn.height() || kept_.radius != radius ||
      kept_.color != color_ || kept_.alpha != alpha_ || kept_.strength != strength_)
    return false;
  // Rows are compared one by one over their used bytes only, as strides may differ and padding may
  // hold anything.
  const size_t row = static_cast<size_t>(drawn.width()) * 4;
  for (int y = 0; y < drawn.height(); ++y)
    if (std::memcmp(k->data() + static_cast<size_t>(y) * k->stride(),
                    drawn.data() + static_cast<size_t>(y) * drawn.stride(), row) != 0)
      return false;
  return true;
}

BitmapDataRef GlowFilter::makeGlow(const BitmapData& drawn, int radius) const {
  // The glow: blurred alpha, strengthened, tinted (premultiplied).
  const int w = drawn.width(), h = drawn.height();
  const unsigned char* src = drawn.data();
  int stride = drawn.stride();
  std::vector<float> plane(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(src + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w; ++x)
      plane[static_cast<size_t>(y) * w + x] = static_cast<float>(row[x] >> 24) / 255.0f;
  }
  // Each pass uses half the radius, but at least 1: radius 9 gives three passes of radius 4, which
  // reach 12 pixels and stay within the margin of 27.
  for (int pass = 0; pass < 3; ++pass) boxBlur(plane, w, h, std::max(1, radius / 2));
  auto glow = BitmapData::create(w, h, true, 0);
  unsigned char* gdata = glow->data();
  int gstride = glow->stride();
  double r = ((color_ >> 16) & 0xff) / 255.0, g = ((color_ >> 8) & 0xff) / 255.0, b = (color_ & 0xff) / 255.0;
  auto round = [](double v) { return static_cast<uint32_t>(std::lround(v)); };
  for (int y = 0; y < h; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(gdata + static_cast<size_t>(y) * gstride);
    for (int x = 0; x < w; ++x) {
      // The cap comes before alpha_, so a high strength thickens the halo but never lifts it above
      // alpha_. Blurred alpha 0.25 at strength 2 and alpha 0.5 gives 0.25; in colour 0xffff00 that
      // is the pixel 0x40404000.
      double a = std::min(1.0, plane[static_cast<size_t>(y) * w + x] * strength_) * alpha_;
      if (a == 0) {  // most of the area: nothing to round
        row[x] = 0;
        continue;
      }
      const uint32_t A = round(a * 255), R = round(r * a * 255), G = round(g * a * 255), B = round(b * a * 255);
      row[x] = (A << 24) | (R << 16) | (G << 8) | B;
    }
  }
  glow->markDirty();
  return glow;
}

void GlowFilter::dispose() {
  // Releases both bitmaps. The filter remains usable: the next drawing finds nothing kept and
  // makes a new glow.
  kept_ = Kept();
}

}  // namespace platform
