#pragma once
// A picture for views: pixels with a size in points (pixel size / scale).
// A stretchable image keeps its left cap and top cap (in points) as they
// are and stretches the one-point column and row after them; the parts
// after those keep their size too (the right cap is width - left - 1, the
// bottom cap height - top - 1). Images are values shared between views and
// never changed after they are made.

#include <memory>
#include <string>

#include "platform/native/Geometry.h"
#include "platform/runtime/BitmapData.h"

typedef struct _cairo cairo_t;

namespace platform::native {

class Image;
using ImageRef = std::shared_ptr<const Image>;

class Image {
 public:
  Image(BitmapDataRef pixels, double scale = 1);
  // The PNG at path, or null when it is missing or unreadable.
  static ImageRef fromFile(const std::string& path, double scale = 1);
  // A one-colour picture (tests, placeholders); sizes in points.
  static ImageRef filled(Size size, uint32_t argb, double scale = 1);

  Size size() const { return size_; }
  double scale() const { return scale_; }
  const BitmapDataRef& pixels() const { return pixels_; }
  double leftCapWidth() const { return leftCap_; }
  double topCapHeight() const { return topCap_; }
  // The same pixels, stretchable with these caps (whole points).
  ImageRef stretchable(int leftCapWidth, int topCapHeight) const;

  // Draws the image into target (points of the current transform),
  // stretched by its caps, at the given alpha.
  void draw(cairo_t* cr, const Rect& target, double alpha = 1) const;

 private:
  void drawPart(cairo_t* cr, const Rect& source, const Rect& target) const;

  BitmapDataRef pixels_;
  double scale_;
  Size size_;
  double leftCap_ = 0;
  double topCap_ = 0;
};

}  // namespace platform::native
