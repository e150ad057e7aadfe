#pragma once
// A classic vector drawing; not a pointer target itself (hits go to its
// container).

#include "platform/scene/classic/DisplayObject.h"
#include "platform/scene/classic/Graphics.h"

namespace platform::classic {

class Shape : public DisplayObject {
  PLATFORM_OBJECT(Shape)
 public:
  Graphics& graphics() { return graphics_; }
  const Graphics& graphics() const { return graphics_; }
  Rectangle contentBounds() const override { return graphics_.bounds(); }
  bool hitContent(const Point& local) const override { return graphics_.hitTest(local); }
  void renderContent(cairo_t* cr, double alpha) const override { graphics_.render(cr, alpha); }

 private:
  Graphics graphics_;
};

using ShapeRef = std::shared_ptr<Shape>;

}  // namespace platform::classic
