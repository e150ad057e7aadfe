/*
 * Pairs a bitmap reference with a smoothing flag and supplies only bounds and drawing; the base
 * class derives size, hit testing and placement from them.
 */
#pragma once
// Shows a BitmapData on the classic list; hit by its whole rectangle.

#include "platform/runtime/BitmapData.h"
#include "platform/scene/classic/DisplayObject.h"

namespace platform::classic {

class Bitmap : public DisplayObject {
  PLATFORM_OBJECT(Bitmap)
 public:
  explicit Bitmap(BitmapDataRef data = nullptr, bool smoothing = false)
      : bitmapData_(std::move(data)), smoothing_(smoothing) {}

  const BitmapDataRef& bitmapData() const { return bitmapData_; }
  // Null is accepted and leaves the object empty; the scale is kept, so a bitmap of another size
  // changes the object's width and height.
  void setBitmapData(BitmapDataRef d) { bitmapData_ = std::move(d); }
  bool smoothing() const { return smoothing_; }
  void setSmoothing(bool s) { smoothing_ = s; }

  Rectangle contentBounds() const override;
  void renderContent(cairo_t* cr, double alpha) const override;

 private:
  BitmapDataRef bitmapData_;
  // True scales with bilinear filtering, false with nearest neighbour.
  bool smoothing_;
};

using BitmapRef = std::shared_ptr<Bitmap>;

}  // namespace platform::classic
