/*
 * Turns anchor values into positions and sizes, running the horizontal and vertical axes through
 * the same place() routine. layout() starts from each control's current geometry, so whatever the
 * anchors leave open stays as it was. measure() works the other way and reads the extent the items
 * occupy at their present places.
 */
#include "platform/ui/AnchorLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/AnchorLayoutData.h"
#include "platform/ui/Control.h"

namespace platform::ui {

namespace {

// One axis: start/end distances, centre offset, percent; returns position and size.
void place(double origin, double extent, double start, double end, double center, double percent, double& pos,
           double& size, bool& sized) {
  sized = false;
  // The percent size comes first because the end and centre cases below subtract size to find the
  // position.
  if (!std::isnan(percent)) {
    size = extent * percent / 100;
    sized = true;
  }
  // Two edges override a percent size: extent 200 with start 10 and end 30 gives size 160 at
  // origin + 10.
  if (!std::isnan(start) && !std::isnan(end)) {
    size = std::max(0.0, extent - start - end);
    sized = true;
    pos = origin + start;
  } else if (!std::isnan(start)) {
    pos = origin + start;
  } else if (!std::isnan(end)) {
    pos = origin + extent - end - size;
  } else if (!std::isnan(center)) {
    pos = origin + (extent - size) / 2 + center;
  }
}

}  // namespace

void AnchorLayout::layout(const std::vector<DisplayObject*>& items, const Rectangle& bounds) const {
  for (DisplayObject* item : items) {
    auto* control = dynamic_cast<Control*>(item);
    if (!control || !control->layoutData() || control->layoutData()->allUnset()) continue;
    const AnchorLayoutData& d = *control->layoutData();
    double x = control->x(), y = control->y(), w = control->width(), h = control->height();
    bool sizedW = false, sizedH = false;
    place(bounds.x, bounds.width, d.left, d.right, d.horizontalCenter, d.percentWidth, x, w, sizedW);
    place(bounds.y, bounds.height, d.top, d.bottom, d.verticalCenter, d.percentHeight, y, h, sizedH);
    // Only a computed size is written, since setWidth() makes the side explicit and ends its
    // measuring.
    if (sizedW) control->setWidth(w);
    if (sizedH) control->setHeight(h);
    control->setPosition(x, y);
  }
}

Point AnchorLayout::measure(const std::vector<DisplayObject*>& items) {
  double w = 0, h = 0;
  for (DisplayObject* item : items) {
    w = std::max(w, item->x() + item->width());
    h = std::max(h, item->y() + item->height());
  }
  return Point(w, h);
}

}  // namespace platform::ui
