/*
 * Draws a bitmap at its natural size in the object's own space; position, scale and clipping to a
 * mask come from the base class. Missing or disposed data gives empty bounds and draws nothing.
 */
#include "platform/scene/classic/Bitmap.h"

#include <cairo.h>

namespace platform::classic {

const ClassInfo& Bitmap::staticClassInfo() {
  static const ClassInfo info = ClassBuilder<Bitmap>("Bitmap", &DisplayObject::staticClassInfo())
                                    .prop("smoothing", &Bitmap::smoothing, &Bitmap::setSmoothing)
                                    .build();
  return info;
}

Rectangle Bitmap::contentBounds() const {
  if (!bitmapData_ || bitmapData_->isDisposed()) return Rectangle();
  return Rectangle(0, 0, bitmapData_->width(), bitmapData_->height());
}

void Bitmap::renderContent(cairo_t* cr, double alpha) const {
  if (!bitmapData_ || bitmapData_->isDisposed()) return;
  cairo_save(cr);
  cairo_set_source_surface(cr, bitmapData_->surface(), 0, 0);
  // The filter belongs to the source pattern, so it can be set only after the surface has become
  // the source.
  cairo_pattern_set_filter(cairo_get_source(cr), smoothing_ ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr, 0, 0, bitmapData_->width(), bitmapData_->height());
  // Painting fills the whole clip, so the clip limits it to the bitmap's rectangle.
  cairo_clip(cr);
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
}

}  // namespace platform::classic
