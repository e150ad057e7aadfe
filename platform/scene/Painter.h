#pragma once
// Draws display objects with Cairo. The context's transform maps the space
// of the object being drawn to surface pixels; renderChild() pushes a child's
// transform, clip and filter around its render() call.

#include <cairo.h>

#include "platform/runtime/Matrix.h"
#include "platform/runtime/Rectangle.h"

namespace platform {

class DisplayObject;

class Painter {
 public:
  explicit Painter(cairo_t* cr) : cr_(cr) {}
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  cairo_t* cairo() const { return cr_; }

  // Draws a child (skipped when it has no visible area) in its own space.
  void renderChild(DisplayObject& child, double parentAlpha);
  // Draws an object with a given matrix from its space to the current space.
  void renderWithMatrix(DisplayObject& obj, const Matrix& m, double parentAlpha);
  // Limits drawing, until the current object is done, to a local rectangle.
  void clipLocal(const Rectangle& r);
  // The current object-to-surface transform.
  Matrix currentMatrix() const;

 private:
  cairo_t* cr_;
};

}  // namespace platform
