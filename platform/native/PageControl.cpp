/*
 * Holds a page count and a current index kept within it, and paints them as a centred row of dots.
 */
#include "platform/native/PageControl.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace platform::native {

void PageControl::setNumberOfPages(int pages) {
  pages_ = std::max(0, pages);
  // Fewer pages pull the index back: index 4 becomes 2 when the count drops to 3. The inner max
  // keeps clamp's upper bound at 0 when there are no pages.
  current_ = std::clamp(current_, 0, std::max(0, pages_ - 1));
  noteChange();
}

void PageControl::setCurrentPage(int page) {
  current_ = std::clamp(page, 0, std::max(0, pages_ - 1));
  noteChange();
}

void PageControl::setPageIndicatorTintColor(const Color& c) {
  dotColor_ = c;
  noteChange();
}

void PageControl::setCurrentPageIndicatorTintColor(const Color& c) {
  currentDotColor_ = c;
  noteChange();
}

void PageControl::drawContent(cairo_t* cr, Size size) const {
  if (pages_ <= 0) return;
  const double width = (pages_ - 1) * kDotSpacing + kDotSize;
  // Centre of the first dot: 3 pages make a row of 39, so in a width of 100 it is 30.5 + 3.5 = 34.
  const double x0 = (size.width - width) / 2 + kDotSize / 2;
  for (int i = 0; i < pages_; ++i) {
    const Color& c = i == current_ ? currentDotColor_ : dotColor_;
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
    cairo_arc(cr, x0 + i * kDotSpacing, size.height / 2, kDotSize / 2, 0, 2 * M_PI);
    cairo_fill(cr);
  }
}

}  // namespace platform::native
