#pragma once
// Anything BitmapData::draw can draw: bitmaps, and display objects of the
// scene graph and the classic display list. drawTo draws in the source's own
// coordinate space onto a Cairo context whose transform is already set.

typedef struct _cairo cairo_t;

namespace platform {

class IBitmapDrawable {
 public:
  virtual ~IBitmapDrawable() = default;
  virtual void drawTo(cairo_t* cr, bool smoothing) const = 0;
};

}  // namespace platform
