/*
 * Keeps the progress exactly as given and limits it while painting, so a value outside 0 to 1
 * still reads back unchanged from progress().
 */
#include "shell/web/PlayerBrightnessView.h"

#include <cairo.h>

#include <algorithm>

namespace kestrova::shell {

void PlayerBrightnessView::setProgress(double progress) {
  progress_ = progress;
  noteChange();
}

void PlayerBrightnessView::drawContent(cairo_t* cr, platform::native::Size size) const {
  double inset = 8;
  double width = std::max(0.0, size.width - 2 * inset);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.3);
  cairo_rectangle(cr, inset, size.height / 2 - 2, width, 4);
  cairo_fill(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, 1);
  // A view 160 wide has a 144 point track, so a progress of 0.25 fills 36 points.
  cairo_rectangle(cr, inset, size.height / 2 - 2, width * std::clamp(progress_, 0.0, 1.0), 4);
  cairo_fill(cr);
}

}  // namespace kestrova::shell
