/*
 * Draws a bubble the size of the row into a texture and shows it as the panel's background image.
 * It replaces PanelControl's make-once-and-stretch background: each update draws anew through
 * drawnTexture, and the image object is reused.
 */
#include "engine/layout/HGroupBox.h"

#include <cmath>

#include "platform/runtime/BitmapData.h"
#include "platform/scene/Image.h"
#include "platform/scene/Texture.h"
#include "platform/scene/classic/Shape.h"

namespace tarvine {

const platform::ClassInfo& HGroupBox::staticClassInfo() {
  static const auto info = platform::ClassBuilder<HGroupBox>("HGroupBox", &HGroup::staticClassInfo())
                               .prop("hump", &HGroupBox::hump, &HGroupBox::setHump)
                               .build();
  return info;
}

HGroupBox::HGroupBox() = default;
HGroupBox::~HGroupBox() = default;

// With h 40 and hump 10 the pointer runs from (10, 40) to its tip at (20, 50) and back to (30,
// 40). An unset hump is NaN and counts as 0, which folds these points into one.
std::shared_ptr<platform::BitmapData> HGroupBox::drawBubble() const {
  const double w = width(), h = height();
  const double hump = std::isnan(_hump) ? 0 : _hump;
  const int pixelsW = static_cast<int>(w);
  const int pixelsH = static_cast<int>(h + hump);
  if (pixelsW < 1 || pixelsH < 1) return nullptr;
  platform::classic::Shape shape;
  shape.graphics().beginFill(backgroundColor(), backgroundAlpha());
  shape.graphics().drawPolygon({{0, 0}, {0, h}, {h / 2 - hump, h}, {h / 2, h + hump}, {h / 2 + hump, h}, {w, h}, {w, 0}});
  shape.graphics().endFill();
  auto bitmap = platform::BitmapData::create(pixelsW, pixelsH, true, 0x00000000);
  bitmap->draw(shape);
  return bitmap;
}

void HGroupBox::updateBackground() {
  if (backgroundColor() == NO_COLOR) return;
  // The cast holds because drawnTexture passes its own object to the drawing function.
  auto fresh = drawnTexture([](const PanelControl& p) { return static_cast<const HGroupBox&>(p).drawBubble(); });
  if (!fresh) return;  // below one pixel: the old bubble stays
  if (bubbleTexture_) bubbleTexture_->dispose();
  bubbleTexture_ = fresh;
  if (auto image = std::dynamic_pointer_cast<platform::Image>(background())) {
    image->setTexture(bubbleTexture_);
    // The image takes the new texture's size, since the row may have been resized.
    image->readjustSize();
  } else {
    setBackground(std::make_shared<platform::Image>(bubbleTexture_));
  }
}

void HGroupBox::dispose() {
  if (bubbleTexture_) bubbleTexture_->dispose();
  bubbleTexture_ = nullptr;
  HGroup::dispose();
}

}  // namespace tarvine
