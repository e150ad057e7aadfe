/*
 * Works out where an image sits in its view and has the image draw itself there. The rectangle is
 * computed afresh at each drawing from the current frame, content mode and image size.
 */
#include "platform/native/ImageView.h"

#include <algorithm>

namespace platform::native {

void ImageView::setImage(ImageRef image) {
  image_ = std::move(image);
  noteChange();
}

Rect ImageView::imageRect() const {
  const Size box = frame().size();
  if (!image_) return {0, 0, box.width, box.height};
  const Size is = image_->size();
  // An empty image would divide by zero in the aspect modes.
  if (is.width <= 0 || is.height <= 0) return {};
  switch (contentMode()) {
    case ContentMode::ScaleToFill:
      return {0, 0, box.width, box.height};
    case ContentMode::AspectFit:
    case ContentMode::AspectFill: {
      const double sx = box.width / is.width, sy = box.height / is.height;
      // The smaller ratio keeps the whole image inside, the larger covers the box. A 100 x 50
      // image in a 200 x 200 box has ratios 2 and 4: fit gives 200 x 100 at (0, 50), fill 400 x
      // 200 at (-100, 0).
      const double s = contentMode() == ContentMode::AspectFit ? std::min(sx, sy) : std::max(sx, sy);
      const double w = is.width * s, h = is.height * s;
      return {(box.width - w) / 2, (box.height - h) / 2, w, h};
    }
    case ContentMode::Center:
      return {(box.width - is.width) / 2, (box.height - is.height) / 2, is.width, is.height};
  }
  return {};
}

void ImageView::drawContent(cairo_t* cr, Size) const {
  if (image_) image_->draw(cr, imageRect());
}

}  // namespace platform::native
