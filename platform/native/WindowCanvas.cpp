/*
 * Keeps a bitmap of the window as presented and repaints just the damaged parts of it. Each
 * repaint sizes the bitmap, takes the window's damage, turns it into pixel rectangles, paints
 * through them as a clip and returns them to the caller.
 */
#include "platform/native/WindowCanvas.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/native/ViewPainter.h"

namespace platform::native {

WindowCanvas::WindowCanvas(std::shared_ptr<Window> window, PixelsPerPoint scale)
    : window_(std::move(window)), scale_(scale) {}

std::vector<PixelRect> WindowCanvas::repaint() {
  const Size presented = window_->presentedSize();
  const int w = std::max(1, static_cast<int>(std::lround(presented.width * scale_.value)));
  const int h = std::max(1, static_cast<int>(std::lround(presented.height * scale_.value)));
  // A new size means a new bitmap with no old pixels to keep, so everything is painted.
  if (!picture_ || picture_->width() != w || picture_->height() != h) {
    picture_ = platform::BitmapData::create(w, h, true, 0xFF000000);
    whole_ = true;
  }
  // Taken even for a whole repaint, which covers it; otherwise it would be painted again next
  // time.
  const std::vector<Rect> damage = window_->takeDamage();
  std::vector<PixelRect> painted;
  if (whole_) {
    painted.push_back({0, 0, w, h});
  } else {
    // Each rectangle as presented, widened to whole pixels and by one more
    // (the edges' antialiasing), within the picture.
    const double s = scale_.value;
    for (const Rect& d : damage) {
      const Rect r = window_->presentedRect(d);
      // At scale 2, an edge at 10.25 becomes 20.5, floors to 20 and widens to 19.
      const int x0 = std::max(0, static_cast<int>(std::floor(r.x * s)) - 1);
      const int y0 = std::max(0, static_cast<int>(std::floor(r.y * s)) - 1);
      const int x1 = std::min(w, static_cast<int>(std::ceil(r.maxX() * s)) + 1);
      const int y1 = std::min(h, static_cast<int>(std::ceil(r.maxY() * s)) + 1);
      if (x1 > x0 && y1 > y0) painted.push_back({x0, y0, x1 - x0, y1 - y0});
    }
  }
  whole_ = false;
  if (painted.empty()) return painted;
  cairo_t* cr = cairo_create(picture_->surface());
  for (const PixelRect& p : painted) cairo_rectangle(cr, p.x, p.y, p.width, p.height);
  cairo_clip(cr);
  // Black goes first, so old pixels do not show through translucent views.
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  cairo_scale(cr, scale_.value, scale_.value);
  ViewPainter::paintScreen(cr, *window_);
  cairo_destroy(cr);
  cairo_surface_flush(picture_->surface());
  picture_->markDirty();
  return painted;
}

}  // namespace platform::native
