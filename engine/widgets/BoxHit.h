#pragma once
// The box geometry shared by the engine's widgets: bounds that are the
// widget's origin carried into a target space with the widget's own layout
// size (rotation and scale leave the size alone), and a hit test that takes
// the widget itself for any point inside that box, whatever its children
// cover.

#include "platform/runtime/Point.h"
#include "platform/runtime/Rectangle.h"
#include "platform/scene/DisplayObject.h"

namespace tarvine {

class ViewControl;

class BoxHit {
 public:
  static platform::Rectangle bounds(const platform::DisplayObject& self, double width, double height,
                                    const platform::DisplayObject* targetSpace);
  // For touches, a widget that does not exist, is invisible or untouchable is
  // never hit; a mask the point misses gives no hit.
  static platform::DisplayObject* hitTest(ViewControl& self, const platform::Point& localPoint, bool forTouch);
};

}  // namespace tarvine
