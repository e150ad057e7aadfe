/*
 * Stores the progress unchanged, then paints the track over the whole view and the done part on
 * top of it.
 */
#include "shell/web/PlayerBufferBar.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace kestrova::shell {

void PlayerBufferBar::setProgress(float progress) {
  progress_ = progress;
  noteChange();
}

void PlayerBufferBar::drawContent(cairo_t* cr, platform::native::Size size) const {
  // std::clamp would hand a NaN straight back, because comparisons with NaN are false, so it is
  // turned into 0 first.
  float shown = std::isnan(progress_) ? 0.0f : std::clamp(progress_, 0.0f, 1.0f);
  cairo_set_source_rgba(cr, trackColor_.red, trackColor_.green, trackColor_.blue, trackColor_.alpha);
  cairo_rectangle(cr, 0, 0, size.width, size.height);
  cairo_fill(cr);
  cairo_set_source_rgba(cr, progressColor_.red, progressColor_.green, progressColor_.blue, progressColor_.alpha);
  cairo_rectangle(cr, 0, 0, size.width * shown, size.height);
  cairo_fill(cr);
}

}  // namespace kestrova::shell
