/*
 * Draws the bars and the knob shared by the value controls. Bars are painted straight onto a
 * canvas, and repaint serves both the first painting and later colour changes. A knob goes from a
 * picture description through a vector shape and a temporary bitmap into a texture, and the same
 * path runs again after a context loss.
 */
#include "engine/widgets/ValueSkins.h"

#include "platform/runtime/BitmapData.h"
#include "platform/scene/classic/Shape.h"

namespace tarvine {

namespace {
platform::BitmapDataRef render(const ValueSkins::Picture& p) {
  platform::classic::Shape shape;
  // An empty draw function would throw when called; skipping it leaves a bitmap filled with
  // initialPixel.
  if (p.draw) p.draw(shape.graphics());
  auto bitmap = platform::BitmapData::create(p.size, p.size, true, p.initialPixel);
  bitmap->draw(shape);
  return bitmap;
}
}  // namespace

platform::CanvasRef ValueSkins::bar(double width, double height, uint32_t color, double alpha) {
  auto canvas = std::make_shared<platform::Canvas>();
  repaint(*canvas, width, height, color, alpha);
  return canvas;
}

void ValueSkins::repaint(platform::Canvas& bar, double width, double height, uint32_t color, double alpha) {
  // Without clearing, the old rectangle would stay underneath and show through a translucent
  // colour.
  bar.clear();
  bar.beginFill(color, alpha);
  bar.drawRectangle(0, 0, width, height);
  bar.endFill();
}

platform::ConcreteTextureRef ValueSkins::knob(platform::Callable<Picture()> picture,
                                              platform::Callable<void()> onRestore) {
  auto bitmap = render(picture());
  auto texture = platform::Texture::fromBitmapData(*bitmap, false, false, 1, "bgra", false);
  // The bitmap is needed just for the upload; a restore renders a new one.
  bitmap->dispose();
  // The texture keeps its restore call, so the call may name it.
  platform::ConcreteTexture* raw = texture.get();
  // The closure holds a raw pointer because a shared one, kept by the texture itself, would form a
  // cycle and stop it from being freed.
  texture->setOnRestore(platform::callable_fn(texture, [raw, picture, onRestore] {
    onRestore();
    // Checked before picture() is called, since its owner may be gone by the time the context
    // returns.
    if (!picture.alive()) return;
    auto again = render(picture());
    raw->uploadBitmapData(*again);
    again->dispose();
  }));
  return texture;
}

}  // namespace tarvine
