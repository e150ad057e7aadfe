#pragma once
// A view that shows an image by its content mode: scaled to fill (the
// default), aspect-fit (the whole image, centred, proportions kept),
// aspect-fill, or centred at its own size. Takes no touches unless told to.

#include "platform/native/Image.h"
#include "platform/native/View.h"

namespace platform::native {

class ImageView : public View {
 public:
  ImageView() { setUserInteractionEnabled(false); }
  explicit ImageView(Rect frame, ImageRef image = nullptr) : View(frame), image_(std::move(image)) {
    setUserInteractionEnabled(false);
  }

  const ImageRef& image() const { return image_; }
  void setImage(ImageRef image);
  // Where the image is drawn in the view's own coordinates.
  Rect imageRect() const;

  void drawContent(cairo_t* cr, Size size) const override;

 private:
  ImageRef image_;
};

}  // namespace platform::native
