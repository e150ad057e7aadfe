/*
 * Checks the bitmap helpers with small images whose results can be worked out by hand: matrix
 * skew, point rotation, turning and mirroring, trimming, the pixel byte format and snapshots. Each
 * test builds its own data; the snapshot test alone also sets up a scene graph and the
 * process-wide run loop, which it resets before and after. Null inputs are checked along the way,
 * since some helpers return null for them and others throw.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/foundation/BitmapUtil.h"
#include "platform/core/RunLoop.h"
#include "platform/scene/Quad.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/Sprite.h"

using namespace platform;
using tarvine::BitmapUtil;

namespace {

// Compares field by field with a tolerance, because results computed along different
// floating-point paths need not match to the last bit.
void expectMatrixNear(const Matrix& a, const Matrix& b) {
  EXPECT_NEAR(a.a, b.a, 1e-12);
  EXPECT_NEAR(a.b, b.b, 1e-12);
  EXPECT_NEAR(a.c, b.c, 1e-12);
  EXPECT_NEAR(a.d, b.d, 1e-12);
  EXPECT_NEAR(a.tx, b.tx, 1e-12);
  EXPECT_NEAR(a.ty, b.ty, 1e-12);
}

TEST(BitmapUtilTest, SkewAppendsASkewAndEqualAnglesRotate) {
  Matrix m(2, 0.5, -0.25, 3, 10, 20);
  Matrix same = m;
  BitmapUtil::skew(&same, 0, 0);
  expectMatrixNear(same, m);
  Matrix skewed = m, rotated = m;
  // Equal skew angles must act as a rotation by that angle, appended to what m already holds.
  BitmapUtil::skew(&skewed, 0.3, 0.3);
  rotated.rotate(0.3);
  expectMatrixNear(skewed, rotated);
  EXPECT_THROW(BitmapUtil::skew(nullptr, 1, 1), std::runtime_error);
  EXPECT_DOUBLE_EQ(BitmapUtil::degreesToRadians(180), 3.141592653589793);
}

TEST(BitmapUtilTest, RotatePointRoundsHalvesUpward) {
  Point s(10, 0), c(0, 0);
  // A positive angle turns toward negative y here: (10, 0) about the origin goes to (0, -10).
  EXPECT_EQ(BitmapUtil::rotatePoint(&s, &c, 90), Point(0, -10));
  // Halves go toward positive infinity: 2.5 -> 3, -1.5 -> -1, -0.5 -> 0.
  Point halves(2.5, -1.5), other(-0.5, 0.4);
  EXPECT_EQ(BitmapUtil::rotatePoint(&halves, &c, 0), Point(3, -1));
  EXPECT_EQ(BitmapUtil::rotatePoint(&other, &c, 0), Point(0, 0));
  Point around(12, 5), centre(10, 5);
  // Relative to the centre the point is (2, 0); -90 degrees makes it (0, 2), and adding the centre
  // gives (10, 7).
  EXPECT_EQ(BitmapUtil::rotatePoint(&around, &centre, -90), Point(10, 7));
  EXPECT_THROW(BitmapUtil::rotatePoint(nullptr, &c, 1), std::runtime_error);
}

TEST(BitmapUtilTest, RotateAndMirror) {
  auto bmp = BitmapData::create(4, 2, true, 0);
  bmp->setPixel32(0, 0, 0xFFFF0000);
  bmp->setPixel32(3, 1, 0xFF00FF00);
  // Pointers are compared: for 0 and NaN the source itself comes back, not a copy.
  EXPECT_EQ(BitmapUtil::rotate(bmp, 0), bmp);
  EXPECT_EQ(BitmapUtil::rotate(bmp, std::nan("")), bmp);
  auto turned = BitmapUtil::rotate(bmp, 180);
  ASSERT_NE(turned, bmp);
  EXPECT_EQ(turned->width(), 4);
  // A half turn of a 4x2 image moves (x, y) to (3 - x, 1 - y), so the two marked corners trade
  // places.
  EXPECT_EQ(turned->getPixel32(3, 1), 0xFFFF0000u);
  EXPECT_EQ(turned->getPixel32(0, 0), 0xFF00FF00u);
  EXPECT_THROW(BitmapUtil::rotate(nullptr, 90), std::runtime_error);

  auto mirrored = BitmapUtil::reverseHorizontal(bmp);
  EXPECT_EQ(mirrored->getPixel32(3, 0), 0xFFFF0000u);
  EXPECT_EQ(mirrored->getPixel32(0, 1), 0xFF00FF00u);
  EXPECT_EQ(mirrored->getPixel32(0, 0), 0u);
  EXPECT_EQ(BitmapUtil::reverseHorizontal(nullptr), nullptr);
}

TEST(BitmapUtilTest, CutSideTransparentTrimsToTheOpaqueSquare) {
  auto bmp = BitmapData::create(100, 100, true, 0);
  bmp->fillRect(Rectangle(20, 30, 50, 50), 0xFF336699);
  auto r = BitmapUtil::cutSideTransparent(bmp, 1);
  ASSERT_TRUE(r.bitmap);
  EXPECT_EQ(r.bitmap->width(), 50);
  EXPECT_EQ(r.bitmap->height(), 50);
  EXPECT_EQ(r.size, Point(100, 100));
  // The offset is a fraction of the full size: 20 / 100 and 30 / 100.
  EXPECT_DOUBLE_EQ(r.offset.x, 0.2);
  EXPECT_DOUBLE_EQ(r.offset.y, 0.3);
  EXPECT_EQ(r.bitmap->getPixel32(0, 0), 0xFF336699u);

  auto none = BitmapUtil::cutSideTransparent(BitmapData::create(10, 10, true, 0), 2);
  EXPECT_EQ(none.bitmap->width(), 20);
  EXPECT_EQ(none.size, Point(20, 20));
  EXPECT_EQ(none.offset, Point(0, 0));
  auto nul = BitmapUtil::cutSideTransparent(nullptr);
  EXPECT_EQ(nul.bitmap, nullptr);
  EXPECT_EQ(nul.size, Point(0, 0));
}

TEST(BitmapUtilTest, ClearTransparentKeepsTheSourceWhenNothingToTrim) {
  BitmapUtil util;
  auto bmp = BitmapData::create(10, 10, true, 0);
  bmp->setPixel32(5, 2, 0x80FFFFFF);
  Point where(-1, -1);
  auto part = util.clearTransparent(bmp, &where, true, 0);
  // The one visible pixel at (5, 2) leaves a 1x1 part, and where gets 5 / 10 and 2 / 10.
  EXPECT_EQ(part->width(), 1);
  EXPECT_EQ(part->height(), 1);
  EXPECT_DOUBLE_EQ(where.x, 0.5);
  EXPECT_DOUBLE_EQ(where.y, 0.2);
  auto full = BitmapData::create(3, 3, true, 0xFF000000);
  Point untouched(7, 7);
  EXPECT_EQ(util.clearTransparent(full, &untouched), full);
  EXPECT_EQ(untouched, Point(7, 7));
  EXPECT_EQ(util.clearTransparent(nullptr, &untouched), nullptr);
  EXPECT_THROW(util.clearTransparent(bmp, nullptr), std::runtime_error);
}

TEST(BitmapUtilTest, PixelBlobRoundTrip) {
  auto bmp = BitmapData::create(3, 2, true, 0);
  bmp->setPixel32(0, 0, 0xFF102030);
  bmp->setPixel32(2, 1, 0x80FF0000);
  auto blob = BitmapUtil::bitmapDataToByteArray(bmp);
  // Four bytes of width plus 3 * 2 pixels of 4 bytes each.
  EXPECT_EQ(blob->length(), 28u);
  EXPECT_EQ(blob->position(), 0u);
  EXPECT_EQ((*blob)[3], 3);     // width, big-endian
  EXPECT_EQ((*blob)[4], 0xFF);  // first pixel: alpha first
  EXPECT_EQ((*blob)[7], 0x30);
  blob->setPosition(blob->length());
  blob->writeRaw("xyz", 3);  // a partial row at the end is ignored
  blob->setPosition(0);
  auto back = BitmapUtil::byteArrayToBitmapData(blob);
  EXPECT_EQ(back->width(), 3);
  // The height follows from the length: 31 bytes less 4 leave 27, which is two full rows of 12 and
  // 3 spare bytes.
  EXPECT_EQ(back->height(), 2);
  EXPECT_EQ(back->getPixel32(0, 0), 0xFF102030u);
  EXPECT_EQ(back->getPixel32(2, 1), 0x80FF0000u);
  EXPECT_EQ(BitmapUtil::byteArrayToBitmapData(nullptr), nullptr);
  auto zeroWidth = ByteArray::create();
  zeroWidth->writeUnsignedInt(0);
  zeroWidth->writeUnsignedInt(0);
  zeroWidth->setPosition(0);
  EXPECT_THROW(BitmapUtil::byteArrayToBitmapData(zeroWidth), InvalidBitmapDataError);
  EXPECT_THROW(BitmapUtil::bitmapDataToByteArray(nullptr), std::runtime_error);
}

TEST(BitmapUtilTest, SnapshotsOfTheStageAndOfOneObject) {
  RunLoop::main().reset();
  RunLoop::main().useManualClock();
  auto graph =
      std::make_shared<SceneGraph>(std::make_shared<classic::Stage>(40, 50), Rectangle(0, 10, 40, 40));
  graph->stage()->setColor(0x0000ff);
  auto root = std::make_shared<Sprite>();
  graph->setRoot(root);
  auto q = std::make_shared<Quad>(10, 6, 0xff0000);
  q->setPosition(20, 20);
  q->setScaleX(2);  // its own transform is not used for its own snapshot
  root->addChild(q);

  auto shot = BitmapUtil::prtScToBitmapData(nullptr, false);
  EXPECT_EQ(shot->width(), 40);
  EXPECT_EQ(shot->height(), 40);
  EXPECT_EQ(shot->getPixel32(1, 1), 0xFF0000FFu);
  // x 35 is covered only because scaleX 2 widens the quad from 20..30 to 20..40.
  EXPECT_EQ(shot->getPixel32(35, 22), 0xFFFF0000u);
  auto clear = BitmapUtil::prtScToBitmapData(nullptr, true);
  EXPECT_EQ(clear->getPixel32(1, 1), 0u);

  auto one = BitmapUtil::prtScByDisplayToBitmapData(q);
  EXPECT_EQ(one->width(), 20);  // its size as the parent sees it
  EXPECT_EQ(one->height(), 6);
  EXPECT_EQ(one->getPixel32(0, 0), 0xFFFF0000u);
  // Drawn without its scale the quad fills 10 by 6 pixels, so this is its last corner, inside an
  // image 20 wide.
  EXPECT_EQ(one->getPixel32(9, 5), 0xFFFF0000u);
  EXPECT_EQ(one->getPixel32(15, 3), 0xFFFFFFFFu);  // beyond the copied bounds: the background
  EXPECT_THROW(BitmapUtil::prtScByDisplayToBitmapData(nullptr), std::runtime_error);
  graph.reset();
  RunLoop::main().reset();
}

}  // namespace
