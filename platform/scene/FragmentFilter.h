#pragma once
// A filter changes how a display object is drawn: the painter hands it the
// object and the filter draws the object (and whatever it adds) itself.

#include <memory>

namespace platform {

class Painter;
class DisplayObject;

class FragmentFilter {
 public:
  virtual ~FragmentFilter() = default;
  virtual void renderFiltered(Painter& painter, DisplayObject& obj, double parentAlpha) = 0;
  virtual void dispose() {}
};

}  // namespace platform
