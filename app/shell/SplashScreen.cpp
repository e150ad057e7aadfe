/*
 * Builds the launch picture once, in the constructor: it picks one scale for both directions, lays
 * a fill under a scaled picture and centres the picture on it.
 */
#include "app/shell/SplashScreen.h"

#include <algorithm>
#include <memory>

#include "platform/scene/classic/Bitmap.h"
#include "platform/scene/classic/Shape.h"

namespace kestrova::app {

const platform::ClassInfo& SplashScreen::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<SplashScreen>("SplashScreen", &platform::classic::Sprite::staticClassInfo()).build();
  return info;
}

SplashScreen::SplashScreen(const platform::BitmapDataRef& bitmap, double width, double height) {
  // A missing or empty bitmap leaves the sprite without children and keeps the divisions below
  // from dividing by zero.
  if (!bitmap || bitmap->width() <= 0 || bitmap->height() <= 0) return;
  const double s = std::min(width / bitmap->width(), height / bitmap->height());
  auto container = std::make_shared<platform::classic::Sprite>();
  auto picture = std::make_shared<platform::classic::Bitmap>(bitmap, true);
  if (s == 1) {
    container->addChild(picture);
  } else {
    auto fill = std::make_shared<platform::classic::Shape>();
    const uint32_t corner = bitmap->getPixel32(0, 0) & 0xFFFFFF;
    fill->graphics().beginFill(corner, 1);
    fill->graphics().drawRect(0, 0, width, height);
    fill->graphics().endFill();
    container->addChild(fill);
    picture->setScaleX(s);
    picture->setScaleY(s);
    // The container holds only the fill so far, so its size is the screen's. A 1000 x 500 bitmap
    // on 800 x 600 gets scale 0.8, becomes 800 x 400 and sits at y 100.
    picture->setX((container->width() - picture->width()) / 2);
    picture->setY((container->height() - picture->height()) / 2);
    container->addChild(picture);
  }
  addChild(container);
}

}  // namespace kestrova::app
