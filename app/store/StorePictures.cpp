/*
 * Draws two small pictures from vector shapes into transparent bitmaps. Each accessor keeps its
 * bitmap in a function-local static, so the first call runs the drawing and later calls return the
 * same pixels.
 */
#include "app/store/StorePictures.h"

#include "platform/scene/classic/Shape.h"

namespace kestrova::app {

const platform::BitmapData& StorePictures::loadingPicture() {
  static const platform::BitmapDataRef picture = drawLoading();
  return *picture;
}

const platform::BitmapData& StorePictures::musicPicture() {
  static const platform::BitmapDataRef picture = drawMusic();
  return *picture;
}

platform::BitmapDataRef StorePictures::drawLoading() {
  auto picture = platform::BitmapData::create(LOADING_SIZE, LOADING_SIZE, true, 0);
  platform::classic::Shape dots;
  auto& g = dots.graphics();
  for (int i = 0; i < 3; ++i) {
    // The dots grow more solid from left to right: alpha 0.5, 0.75, then 1.
    g.beginFill(0xBBBBBB, 0.5 + 0.25 * i);
    // At size 48 the centres fall at x = 9.6, 24 and 38.4, with radius 4.8.
    g.drawCircle(LOADING_SIZE * (0.2 + 0.3 * i), LOADING_SIZE * 0.5, LOADING_SIZE * 0.1);
    g.endFill();
  }
  picture->draw(dots);
  return picture;
}

platform::BitmapDataRef StorePictures::drawMusic() {
  const double s = MUSIC_SIZE;
  auto picture = platform::BitmapData::create(MUSIC_SIZE, MUSIC_SIZE, true, 0);
  platform::classic::Shape icon;
  auto& g = icon.graphics();
  g.beginFill(0x3C3C46, 1);
  g.drawRoundRect(0, 0, s, s, s * 0.2, s * 0.2);
  g.endFill();
  g.beginFill(0xFFFFFF, 1);
  g.drawEllipse(s * 0.28, s * 0.62, s * 0.22, s * 0.16);  // the head
  g.drawRect(s * 0.46, s * 0.22, s * 0.05, s * 0.48);     // the stem
  // The flag starts at the stem's top left corner and closes at 0.51, the stem's right edge (0.46
  // + 0.05).
  g.drawPolygon({{s * 0.46, s * 0.22}, {s * 0.72, s * 0.34}, {s * 0.72, s * 0.42}, {s * 0.51, s * 0.32}});
  g.endFill();
  picture->draw(icon);
  return picture;
}

}  // namespace kestrova::app
