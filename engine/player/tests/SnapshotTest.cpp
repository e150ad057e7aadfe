// Pictures of a film root: size from the film's frame and the width asked
// for, the kept bitmap, encoding, refusals, and the picture itself against a
// reference.

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/player/Movie.h"
#include "engine/player/Snapshot.h"
#include "engine/player/tests/FilmFixture.h"
#include "platform/runtime/BitmapData.h"
#include "platform/runtime/JPEGCodec.h"
#include "platform/runtime/PNGCodec.h"
#include "platform/scene/ImageCompare.h"
#include "platform/scene/Sprite.h"
#include "platform/scene/Texture.h"

using filmtest::FilmTest;
using platform::BitmapData;
using platform::Rectangle;
using tarvine::Movie;
using tarvine::Snapshot;

namespace {

class SnapshotTest : public FilmTest {
 protected:
  void SetUp() override {
    FilmTest::SetUp();
    Snapshot::clear();
  }
  void TearDown() override {
    Snapshot::clear();
    FilmTest::TearDown();
  }

  // A laid-out film of 854 x 480 as the player shows it: clipped to its
  // frame, scaled by s about its middle and placed at (x, y); a blue scene
  // with a red figure, a subtitle line and a yellow logo.
  std::shared_ptr<Movie> shownFilm(double s = 1, double x = 0, double y = 0) {
    auto movie = film(854, 480, false);
    auto logo = BitmapData::create(60, 30, false, 0xFFFFCC00);
    movie->setLogoTexture(platform::Texture::fromBitmapData(*logo));
    stage->addChild(movie->display());
    auto scene = movie->addScene("s1", 0x3366CC);
    movie->switchScene(scene);
    auto figurePixels = BitmapData::create(100, 200, false, 0xFFCC2222);
    figurePixels->fillRect(Rectangle(0, 0, 100, 40), 0xFFEEEEEE);
    auto figure = make<tarvine::MxImage>(false);
    figure->setFrameTexture(platform::Texture::fromBitmapData(*figurePixels));
    figure->setX(300);
    figure->setY(150);
    scene->addChild(figure);
    movie->subtitle()->play("你好，世界");
    movie->setScale(s);
    movie->setX(x);
    movie->setY(y);
    std::static_pointer_cast<platform::Sprite>(movie->display())->setClipRect(Rectangle(0, 0, 854, 480));
    for (int i = 0; i < 2; ++i) {
      movie->preUpdate(0);
      movie->update(0);
      movie->postUpdate(0);
      movie->draw(0);
    }
    return movie;
  }

  static uint32_t rgb(const BitmapData& b, int x, int y) { return b.getPixel32(x, y) & 0xFFFFFF; }
};

TEST_F(SnapshotTest, PictureSizeComesFromTheFilmFrameAndTheWidthAsked) {
  auto movie = shownFilm();
  auto picture = Snapshot::displayShot(movie, 10, 20, 640);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width(), 640);
  EXPECT_EQ(picture->height(), 359);  // int(0.7494... x 480)
  EXPECT_FALSE(picture->transparent());
  EXPECT_DOUBLE_EQ(Snapshot::disLeft, 10);
  EXPECT_DOUBLE_EQ(Snapshot::disTop, 20);
  EXPECT_DOUBLE_EQ(Snapshot::disWidth, 854);
  EXPECT_DOUBLE_EQ(Snapshot::disHeight, 480);
  EXPECT_NEAR(Snapshot::scale, 640.0 / 854, 1e-15);
  EXPECT_EQ(Snapshot::lastDisplay.lock(), movie->display());

  // Measured again on every call: another width gives its own size.
  auto half = Snapshot::displayShot(movie, 10, 20, 320);
  ASSERT_TRUE(half);
  EXPECT_EQ(half->width(), 320);
  EXPECT_EQ(half->height(), 179);
  // A film root resized since (the view was laid out again) is measured anew.
  movie->setScale(0.5);
  movie->draw(0);
  auto after = Snapshot::displayShot(movie, 0, 0, 640);
  EXPECT_EQ(after->width(), 640);
  EXPECT_EQ(after->height(), 359);
  EXPECT_DOUBLE_EQ(Snapshot::disWidth, 427);
}

TEST_F(SnapshotTest, SameSizeHandsOutTheSameBitmapRefilled) {
  auto movie = shownFilm();
  auto first = Snapshot::displayShot(movie, 0, 0, 640);
  uint32_t corner = rgb(*first, 2, 2);
  first->fillRect(first->rect(), 0xFF00FF00);
  auto second = Snapshot::displayShot(movie, 0, 0, 640);
  EXPECT_EQ(second, first);
  EXPECT_EQ(rgb(*second, 2, 2), corner);
  auto other = Snapshot::displayShot(movie, 0, 0, 320);
  EXPECT_NE(other, first);
  EXPECT_TRUE(first->isDisposed());  // the old picture is freed, not kept beside
}

TEST_F(SnapshotTest, ScaledAndPlacedFilmGivesTheSamePicture) {
  auto plain = shownFilm();
  auto reference = Snapshot::displayShot(plain, 0, 0, 640)->clone();
  stage->removeChild(plain->display().get());
  auto shown = shownFilm(2, 100, 50);  // as a player twice the size shows it
  auto picture = Snapshot::displayShot(shown, 0, 0, 640);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width(), 640);
  EXPECT_EQ(picture->height(), 359);  // int(640 / 1708 x 960)
  std::string why;
  EXPECT_TRUE(platform::imagesMatch(*reference, *picture, 40, 0.03, &why)) << why;
}

TEST_F(SnapshotTest, PictureMatchesTheReference) {
  auto movie = shownFilm();
  auto picture = Snapshot::displayShot(movie, 0, 0, 640);
  ASSERT_TRUE(picture);
  EXPECT_EQ(rgb(*picture, 5, 5), 0x3366CCu);  // the scene
  std::string why;
  EXPECT_TRUE(platform::matchesReference(
      *picture, std::string(ANIMORA_SOURCE_DIR) + "/engine/player/tests/reference/film-snapshot.png",
      std::string(ANIMORA_TEST_OUTPUT_DIR) + "/film-snapshot.png", 16, 0.01, &why))
      << why;
}

TEST_F(SnapshotTest, EncodesJpegAtQuality80AndPng) {
  auto movie = shownFilm();
  auto picture = Snapshot::displayShot(movie, 0, 0, 640);
  auto jpeg = Snapshot::encodeBitmapData(*picture, "jpeg");
  ASSERT_TRUE(jpeg);
  auto expected = platform::JPEGCodec::encode(*picture, 80);
  ASSERT_EQ(jpeg->length(), expected->length());
  EXPECT_TRUE(std::equal(jpeg->data(), jpeg->data() + jpeg->length(), expected->data()));
  auto back = platform::JPEGCodec::decode(*jpeg);
  EXPECT_EQ(back->width(), 640);
  EXPECT_EQ(back->height(), 359);

  auto png = Snapshot::encodeBitmapData(*picture, "png");
  auto pngBack = platform::PNGCodec::decode(*png);
  std::string why;
  EXPECT_TRUE(platform::imagesMatch(*picture, *pngBack, 0, 0, &why)) << why;

  EXPECT_THROW(Snapshot::encodeBitmapData(*picture, "gif"), std::invalid_argument);
  EXPECT_THROW(Snapshot::encodeBitmapData(*picture, "JPEG"), std::invalid_argument);
}

TEST_F(SnapshotTest, RefusesWhatHasNoPicture) {
  EXPECT_EQ(Snapshot::displayShot(nullptr, 0, 0, 640), nullptr);
  auto empty = make<Movie>(nullptr);  // never laid out, nothing in it
  EXPECT_EQ(Snapshot::displayShot(empty, 0, 0, 640), nullptr);
  auto movie = shownFilm();
  for (double width : {0.0, -640.0, std::numeric_limits<double>::quiet_NaN(), 0.5, 1e9})
    EXPECT_EQ(Snapshot::displayShot(movie, 0, 0, width), nullptr) << width;
  EXPECT_TRUE(Snapshot::displayShot(movie, 0, 0, 640));
}

}  // namespace
