/*
 * Computes a widget's box in another coordinate space and tests points against the box in the
 * widget's own space.
 */
#include "engine/widgets/BoxHit.h"

#include "engine/layout/ViewControl.h"

namespace tarvine {

platform::Rectangle BoxHit::bounds(const platform::DisplayObject& self, double width, double height,
                                   const platform::DisplayObject* targetSpace) {
  platform::Point origin = self.getTransformationMatrix(targetSpace).transformPoint(platform::Point(0, 0));
  return platform::Rectangle(origin.x, origin.y, width, height);
}

platform::DisplayObject* BoxHit::hitTest(ViewControl& self, const platform::Point& localPoint, bool forTouch) {
  // This filter is for touches only; other queries can still find a hidden or untouchable widget.
  if (forTouch && (!self.exists() || !self.visible() || !self.touchable())) return nullptr;
  if (self.mask() && !self.hitTestMask(localPoint)) return nullptr;
  // Passing the widget as its own target space puts the box in the coordinates of localPoint.
  if (self.getBounds(&self).containsPoint(localPoint)) return &self;
  return nullptr;
}

}  // namespace tarvine
