#include "platform/native/ViewPainter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace platform::native {

void ViewPainter::roundedRect(cairo_t* cr, double w, double h, double r) {
  r = std::min({r, w / 2, h / 2});
  if (r <= 0) {
    cairo_rectangle(cr, 0, 0, w, h);
    return;
  }
  cairo_new_sub_path(cr);
  cairo_arc(cr, w - r, r, r, -M_PI / 2, 0);
  cairo_arc(cr, w - r, h - r, r, 0, M_PI / 2);
  cairo_arc(cr, r, h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, r, r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void ViewPainter::paint(cairo_t* cr, const View& view) {
  if (view.isHidden()) return;
  const double alpha = view.presentationAlpha();
  if (alpha <= 0.01) return;
  const Rect f = view.presentationFrame();
  cairo_save(cr);
  cairo_translate(cr, f.x, f.y);
  paintContent(cr, view, alpha);
  cairo_restore(cr);
}

void ViewPainter::paintRoot(cairo_t* cr, const View& view) {
  if (view.isHidden()) return;
  cairo_save(cr);
  paintContent(cr, view, view.presentationAlpha());
  cairo_restore(cr);
}

void ViewPainter::paintContent(cairo_t* cr, const View& view, double alpha) {
  const Rect f = view.presentationFrame();
  const bool faded = alpha < 1;
  if (faded) cairo_push_group(cr);
  if (view.clipsToBounds()) {
    roundedRect(cr, f.width, f.height, view.cornerRadius());
    cairo_clip(cr);
  }
  const Color bg = view.backgroundColor();
  if (!bg.isClear()) {
    cairo_set_source_rgba(cr, bg.red, bg.green, bg.blue, bg.alpha);
    roundedRect(cr, f.width, f.height, view.cornerRadius());
    cairo_fill(cr);
  }
  cairo_save(cr);
  view.drawContent(cr, f.size());
  cairo_restore(cr);
  const Rect b = view.bounds();
  cairo_translate(cr, -b.x, -b.y);
  for (const auto& sub : view.subviews()) paint(cr, *sub);
  if (faded) {
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
  }
}

void ViewPainter::paintRootAbove(cairo_t* cr, const View& root, const View& marker) {
  bool passed = false;
  cairo_save(cr);
  paintAbove(cr, root, marker, passed, true);
  cairo_restore(cr);
}

void ViewPainter::paintAbove(cairo_t* cr, const View& view, const View& marker, bool& passed, bool isRoot) {
  if (passed) {
    if (isRoot)
      paintRoot(cr, view);
    else
      paint(cr, view);
    return;
  }
  if (&view == &marker) {
    passed = true;
    return;
  }
  if (view.isHidden() || view.presentationAlpha() <= 0.01) return;
  // Not yet above the marker: only the way down to the later views.
  const Rect f = view.presentationFrame();
  cairo_save(cr);
  if (!isRoot) cairo_translate(cr, f.x, f.y);
  if (view.clipsToBounds()) {
    roundedRect(cr, f.width, f.height, view.cornerRadius());
    cairo_clip(cr);
  }
  const Rect b = view.bounds();
  cairo_translate(cr, -b.x, -b.y);
  for (const auto& sub : view.subviews()) paintAbove(cr, *sub, marker, passed, false);
  cairo_restore(cr);
}

}  // namespace platform::native
