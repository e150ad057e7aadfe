#include "platform/scene/Painter.h"

#include "platform/scene/DisplayObject.h"
#include "platform/scene/FragmentFilter.h"

namespace platform {

namespace {
cairo_matrix_t toCairo(const Matrix& m) {
  cairo_matrix_t cm;
  cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
  return cm;
}
}  // namespace

void Painter::renderChild(DisplayObject& child, double parentAlpha) {
  if (!child.hasVisibleArea()) return;
  renderWithMatrix(child, child.transformationMatrix(), parentAlpha);
}

void Painter::renderWithMatrix(DisplayObject& obj, const Matrix& m, double parentAlpha) {
  cairo_save(cr_);
  cairo_matrix_t cm = toCairo(m);
  cairo_transform(cr_, &cm);
  if (const auto& mask = obj.mask()) {
    // Masks clip to their bounds in the object's space.
    Rectangle b = mask->getBounds(mask->parent() ? &obj : nullptr);
    if (!mask->parent()) b = mask->transformationMatrix().transformBounds(mask->getBounds(mask.get()));
    clipLocal(b);
  }
  if (const auto& filter = obj.filter()) {
    filter->renderFiltered(*this, obj, parentAlpha);
  } else {
    obj.render(*this, parentAlpha);
  }
  cairo_restore(cr_);
}

void Painter::clipLocal(const Rectangle& r) {
  cairo_rectangle(cr_, r.x, r.y, r.width, r.height);
  cairo_clip(cr_);
}

Matrix Painter::currentMatrix() const {
  cairo_matrix_t cm;
  cairo_get_matrix(cr_, &cm);
  return Matrix(cm.xx, cm.yx, cm.xy, cm.yy, cm.x0, cm.y0);
}

}  // namespace platform
