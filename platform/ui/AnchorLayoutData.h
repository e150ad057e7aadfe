#pragma once
// Where a control wants to lie in a container laid out by an AnchorLayout:
// distances from the container's edges (top, right, bottom, left), offsets
// from its centre lines, and sizes in percent of the container. An unset
// value (NaN) does not constrain.

#include <cmath>
#include <limits>

namespace platform::ui {

struct AnchorLayoutData {
  static constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();

  AnchorLayoutData() = default;
  AnchorLayoutData(double t, double r, double b, double l) : top(t), right(r), bottom(b), left(l) {}

  double top = kUnset;
  double right = kUnset;
  double bottom = kUnset;
  double left = kUnset;
  double horizontalCenter = kUnset;
  double verticalCenter = kUnset;
  double percentWidth = kUnset;
  double percentHeight = kUnset;

  // Pinned to all four edges at the given distance.
  static AnchorLayoutData pinned(double offset = 0) { return {offset, offset, offset, offset}; }
  bool allUnset() const {
    return std::isnan(top) && std::isnan(right) && std::isnan(bottom) && std::isnan(left) &&
           std::isnan(horizontalCenter) && std::isnan(verticalCenter) && std::isnan(percentWidth) &&
           std::isnan(percentHeight);
  }
};

}  // namespace platform::ui
