/*
 * Converts angles to whole quarter turns and turns vectors, points and rectangles by them. Box
 * turns work on offsets from the box's centre, then move the origin to the turned box's top left.
 */
#include "platform/native/QuarterTurn.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::native {

QuarterTurn QuarterTurn::fromRadians(double radians) {
  if (!std::isfinite(radians)) return QuarterTurn();
  // fmod keeps the value within -4 to 4 before it is made an int, and the constructor wraps
  // negatives: -pi / 2 gives -1, stored as 3.
  return QuarterTurn(static_cast<int>(std::lround(std::fmod(radians / (std::numbers::pi / 2), 4.0))));
}

double QuarterTurn::radians() const { return quarters_ * std::numbers::pi / 2; }

Point QuarterTurn::apply(Point v) const {
  switch (quarters_) {
    case 1: return {-v.y, v.x};
    case 2: return {-v.x, -v.y};
    case 3: return {v.y, -v.x};
    default: return v;
  }
}

Point QuarterTurn::applyInBox(Point p, Size from) const {
  const Size to = apply(from);
  const Point d = apply(Point{p.x - from.width / 2, p.y - from.height / 2});
  return {d.x + to.width / 2, d.y + to.height / 2};
}

Rect QuarterTurn::applyInBox(const Rect& r, Size from) const {
  const Point a = applyInBox(Point{r.x, r.y}, from);
  const Point b = applyInBox(Point{r.maxX(), r.maxY()}, from);
  // Turned corners can change order. One turn in a 100 x 200 box takes corners (10, 20) and (40,
  // 60) to (180, 10) and (140, 40), hence {140, 10, 40, 30}.
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

}  // namespace platform::native
