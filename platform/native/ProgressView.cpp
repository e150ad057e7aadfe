/*
 * Paints a track and then the filled fraction over its left part, both cut from the rectangle that
 * paintedBar() works out. The setters store a value and call noteChange().
 */
#include "platform/native/ProgressView.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace platform::native {

// The height is fixed here as well as in setFrame, since a virtual call made while View is being
// constructed would not reach this class's override.
ProgressView::ProgressView(Rect frame) : View(Rect{frame.x, frame.y, frame.width, kBarHeight}) {}

void ProgressView::setFrame(const Rect& frame) { View::setFrame(Rect{frame.x, frame.y, frame.width, kBarHeight}); }

void ProgressView::setProgress(double progress, bool) {
  // Infinity becomes 0 here, not 1, and so does NaN, which clamp would not bring into range.
  progress_ = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
  noteChange();
}

void ProgressView::setTrackTintColor(const Color& color) {
  trackTint_ = color;
  noteChange();
}

void ProgressView::setProgressTintColor(const Color& color) {
  progressTint_ = color;
  noteChange();
}

void ProgressView::setTransformScale(Scale scale) {
  scale_ = scale;
  noteChange();
}

Rect ProgressView::paintedBar() const {
  Rect b = bounds();
  double w = b.width * scale_.x, h = b.height * scale_.y;
  // A 100 x 2 bar scaled by (1, 10) becomes 100 x 20 at y = 1 - 10 = -9, so it reaches past the
  // bounds above and below.
  return {b.width / 2 - w / 2, b.height / 2 - h / 2, w, h};
}

void ProgressView::drawContent(cairo_t* cr, Size) const {
  Rect bar = paintedBar();
  cairo_save(cr);
  cairo_rectangle(cr, bar.x, bar.y, bar.width, bar.height);
  cairo_set_source_rgba(cr, trackTint_.red, trackTint_.green, trackTint_.blue, trackTint_.alpha);
  cairo_fill(cr);
  if (progress_ > 0) {
    cairo_rectangle(cr, bar.x, bar.y, bar.width * progress_, bar.height);
    cairo_set_source_rgba(cr, progressTint_.red, progressTint_.green, progressTint_.blue, progressTint_.alpha);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

}  // namespace platform::native
