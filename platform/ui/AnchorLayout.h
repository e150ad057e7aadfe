#pragma once
// Places the children of a container inside a rectangle by their
// AnchorLayoutData: both edges of an axis set give the size; one edge places
// the child at that distance; a centre offset centres it; a percentage sizes
// it. Children without layout data (or with every value unset), and display
// objects that are not controls, keep their own place and size.

#include <vector>

#include "platform/runtime/Rectangle.h"
#include "platform/scene/DisplayObject.h"

namespace platform::ui {

class AnchorLayout {
 public:
  // Lays out items inside bounds (in the container's coordinates).
  void layout(const std::vector<DisplayObject*>& items, const Rectangle& bounds) const;
  // The size the items need when laid out from the origin of the bounds:
  // the largest right and bottom edge of the items.
  static Point measure(const std::vector<DisplayObject*>& items);
};

}  // namespace platform::ui
