/*
 * Renders small scenes to bitmaps and checks pixels against geometry worked out separately.
 * renderAlone puts an object straight on a white stage, so its own transformation matrix maps to
 * bitmap coordinates; insideBy then tells how deep a pixel centre lies within the expected
 * outline, and pixels near an edge are left unchecked where smoothing may blend them. Other tests
 * compare whole pictures, for instance with one and with four render threads. The worker limit and
 * the run loop are shared by the process, so the fixture resets both after each test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <numbers>
#include <thread>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/scene/Canvas.h"
#include "platform/scene/GlowFilter.h"
#include "platform/scene/Image.h"
#include "platform/scene/ImageCompare.h"
#include "platform/scene/RenderWorkers.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/Sprite.h"
#include "platform/scene/TextField.h"
#include "platform/scene/classic/Stage.h"

using namespace platform;

namespace {

constexpr double kPi = std::numbers::pi;

// A uniform colour means that sampling between texels cannot change it, so a wrong pixel points to
// coverage or blending.
ConcreteTextureRef solidTexture(int w, int h, uint32_t argb) {
  return Texture::fromBitmapData(BitmapData(w, h, true, argb));
}

// Channels of two colours differ by at most tol.
bool close(uint32_t a, uint32_t b, int tol) {
  // Compares the four bytes separately, alpha included: 7F against 80 in one channel is a
  // difference of 1, whatever the other channels hold.
  for (int s = 0; s < 32; s += 8)
    if (std::abs(static_cast<int>((a >> s) & 0xff) - static_cast<int>((b >> s) & 0xff)) > tol) return false;
  return true;
}

// Signed distance from p to the edge of the convex polygon (positive inside).
double insideBy(const std::vector<Point>& poly, const Point& p) {
  // The corners must go round clockwise on screen, with y pointing down, or the sign is reversed.
  // The smallest distance over the edges wins, so being outside one edge makes the result
  // negative.
  double best = 1e300;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Point& a = poly[i];
    const Point& b = poly[(i + 1) % poly.size()];
    Point e = b - a;
    // Cross product over edge length is the distance from the edge's line: for the edge (0, 0) to
    // (20, 0) and the point (5, 3), 60 / 20 = 3.
    double cross = e.x * (p.y - a.y) - e.y * (p.x - a.x);
    best = std::min(best, cross / e.length());
  }
  return best;
}

class PainterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunLoop::main().reset();
    RunLoop::main().useManualClock();
  }
  void TearDown() override {
    // The limit outlives a test, so a value set by one must not carry over to the next.
    RenderWorkers::setLimit(0);
    RunLoop::main().reset();
  }

  static BitmapDataRef renderAlone(const DisplayObjectRef& obj, int w = 64, int h = 64) {
    auto stage = std::make_shared<Stage>(w, h, 0xffffff);
    stage->addChild(obj);
    return stage->drawToBitmapData(nullptr, false);
  }
};

// Every kind of drawing at once: rotated, scaled, tinted, translucent and
// distorted images, quads, shapes, text, a glow, plain and turned clips.
StageRef busyStage() {
  // The picture is built from fixed numbers, without randomness, so that two renderings of it can
  // be compared pixel by pixel.
  auto stage = std::make_shared<Stage>(320, 240, 0x203040);
  BitmapData sheet(64, 64, true, 0);
  for (int i = 0; i < 4; ++i)
    sheet.fillRect(Rectangle((i % 2) * 32, (i / 2) * 32, 32, 32),
                   0xFF000000u | (0x3F << (i * 6)) | 0x808080u);
  sheet.fillRect(Rectangle(8, 8, 16, 16), 0x80FF00FF);
  auto tex = Texture::fromBitmapData(sheet);
  auto region = std::make_shared<SubTexture>(tex, Rectangle(32, 0, 32, 32));
  // Thirty images in ten columns and three rows. The different divisors spread scale, alpha, tint
  // and distortion over varying combinations instead of repeating one pattern.
  for (int n = 0; n < 30; ++n) {
    // Odd images use the full sheet and even ones a region of it, so both kinds of texture are
    // drawn.
    auto img = std::make_shared<Image>(n % 2 ? TextureRef(tex) : TextureRef(region));
    img->setPivotX(16);
    img->setPivotY(16);
    img->setPosition(20 + (n % 10) * 30, 30 + (n / 10) * 70);
    img->setRotation(n * 0.41);
    img->setScaleX(0.6 + (n % 4) * 0.5);
    img->setScaleY(0.6 + (n % 3) * 0.4);
    if (n % 5 == 0) img->setAlpha(0.6);
    if (n % 7 == 0) img->setColor(0x80ff40);
    // Pulls the fourth corner out to (40, 45), so the image is no longer a parallelogram.
    if (n % 6 == 0) img->setVertexPosition(3, 40, 45);
    stage->addChild(img);
  }
  auto q = std::make_shared<Quad>(50, 20, 0x40c0e0);
  q->setPosition(160, 120);
  q->setRotation(0.7);
  q->setAlpha(0.7);
  stage->addChild(q);
  auto canvas = std::make_shared<Canvas>();
  canvas->beginFill(0xffd040, 0.8);
  canvas->drawCircle(280, 200, 25);
  stage->addChild(canvas);
  auto text = std::make_shared<TextField>(200, 40, "你好 Hello", "黑体", 20, 0xffffff);
  text->setPosition(60, 190);
  stage->addChild(text);
  auto glowing = std::make_shared<Quad>(30, 30, 0xffffff);
  glowing->setPosition(10, 190);
  glowing->setFilter(std::make_shared<GlowFilter>(0xff40ff, 1.0, 4.0, 1.5));
  stage->addChild(glowing);
  auto clipped = std::make_shared<Sprite>();
  // Fractional position and clip size put the clip's edges between pixels.
  clipped->setPosition(200.3, 150.6);
  clipped->setClipRect(Rectangle(0, 0, 40.5, 30.2));
  auto under = std::make_shared<Image>(tex);
  under->setRotation(0.3);
  clipped->addChild(under);
  stage->addChild(clipped);
  auto turned = std::make_shared<Sprite>();
  turned->setPosition(250, 60);
  turned->setRotation(kPi / 5);
  turned->setClipRect(Rectangle(0, 0, 40, 30));
  auto inside = std::make_shared<Image>(tex);
  inside->setPosition(-10, -10);
  turned->addChild(inside);
  auto inQuad = std::make_shared<Quad>(60, 10, 0xff0000);
  turned->addChild(inQuad);
  stage->addChild(turned);
  return stage;
}

// The one-thread picture is the reference. The third drawing goes into a bitmap that already holds
// the picture, so leftovers from the earlier drawing would show up as a difference.
TEST_F(PainterTest, BandsOnWorkerThreadsDrawTheSamePixelsAsOneThread) {
  auto stage = busyStage();
  RenderWorkers::setLimit(1);
  auto one = stage->drawToBitmapData(nullptr, false);
  RenderWorkers::setLimit(4);
  auto bands = stage->drawToBitmapData(nullptr, false);
  std::string why;
  EXPECT_TRUE(imagesMatch(*one, *bands, 0, 0, &why)) << why;
  // Drawn again into the same bitmap: the same again.
  stage->drawToBitmapData(bands, false);
  EXPECT_TRUE(imagesMatch(*one, *bands, 0, 0, &why)) << why;
}

// Pixels deeper than reach must be pure red and those farther out than reach pure white; the band
// between is not checked. At scale 1.8 reach is 0.9 + 0.75 = 1.65 pixels.
TEST_F(PainterTest, TurnedImageIsExactInsideAndSoftOnlyAtItsEdges) {
  for (double scale : {0.7, 1.0, 1.8}) {
    auto img = std::make_shared<Image>(solidTexture(20, 20, 0xFFFF0000));
    img->setPivotX(10);
    img->setPivotY(10);
    // At the largest scale the turned square spans about 49 pixels, so it stays within the
    // 64-pixel bitmap.
    img->setPosition(32.3, 31.8);
    img->setRotation(kPi / 6);
    img->setScaleX(scale);
    img->setScaleY(scale);
    auto bmp = renderAlone(img);
    std::vector<Point> outline;
    for (const Point& c : {Point(0, 0), Point(20, 0), Point(20, 20), Point(0, 20)})
      outline.push_back(img->transformationMatrix().transformPoint(c));
    // Half a texel each way, and the pixel's own half diagonal.
    double reach = 0.5 * scale + 0.75;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        // Half is added because a pixel's centre, not its corner, is what gets measured.
        double depth = insideBy(outline, Point(x + 0.5, y + 0.5));
        uint32_t p = bmp->getPixel32(x, y);
        if (depth > reach) {
          ASSERT_EQ(p, 0xFFFF0000u) << "scale " << scale << " at " << x << "," << y;
        } else if (depth < -reach) {
          ASSERT_EQ(p, 0xFFFFFFFFu) << "scale " << scale << " at " << x << "," << y;
        }
      }
  }
}

// Half alpha makes faults visible: an overlap would blend twice and come out darker, and a gap
// would let the white through.
TEST_F(PainterTest, DistortedImageTrianglesMeetWithoutSeamOrOverlap) {
  for (double alpha : {1.0, 0.5}) {
    auto img = std::make_shared<Image>(solidTexture(8, 8, 0xFF00A000));
    img->setVertexPosition(0, 4, 4);
    img->setVertexPosition(1, 50, 8);
    img->setVertexPosition(2, 6, 44);
    img->setVertexPosition(3, 60, 60);
    img->setAlpha(alpha);
    auto bmp = renderAlone(img);
    uint32_t expected = bmp->getPixel32(30, 30);
    // Green A000 at half alpha over white gives (0 + 255) / 2 = 7F for red and blue and (A0 + FF)
    // / 2 = CF for green.
    EXPECT_TRUE(close(expected, alpha == 1 ? 0xFF00A000u : 0xFF7FCF7Fu, 2)) << std::hex << expected;
    // Corners 2 and 3 are swapped against the vertex order, because insideBy needs the outline in
    // sequence round the shape.
    std::vector<Point> outline = {{4, 4}, {50, 8}, {60, 60}, {6, 44}};
    // Every pixel well inside, the shared diagonal from corner 1 to 2 included, is the same.
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        if (insideBy(outline, Point(x + 0.5, y + 0.5)) > 1.0) {
          ASSERT_EQ(bmp->getPixel32(x, y), expected) << "alpha " << alpha << " at " << x << "," << y;
        }
  }
}

// Both sample points lie near the middle of their shapes, away from softened edges. Blue at half
// alpha over white gives 7F7FFF; blending it twice would give about 3F3FFF.
TEST_F(PainterTest, TranslucentTurnedQuadAndTintedImageBlendOnce) {
  auto q = std::make_shared<Quad>(30, 30, 0x0000ff);
  q->setPosition(32, 10);
  q->setRotation(kPi / 4);
  q->setAlpha(0.5);
  auto bmp = renderAlone(q);
  EXPECT_TRUE(close(bmp->getPixel32(32, 30), 0xFF7F7FFFu, 2)) << std::hex << bmp->getPixel32(32, 30);

  auto img = std::make_shared<Image>(solidTexture(16, 16, 0xFFFFFFFF));
  img->setColor(0x00ff00);
  img->setAlpha(0.5);
  img->setPosition(20.5, 20.5);
  img->setRotation(0.3);
  auto b2 = renderAlone(img);
  uint32_t p = b2->getPixel32(26, 30);
  // White tinted green is 00FF00, and half of that over white is 7FFF7F.
  EXPECT_TRUE(close(p, 0xFF7FFF7Fu, 2)) << std::hex << p;
}

TEST_F(PainterTest, ClipRectsLimitDrawingStraightAndTurned) {
  // Axis-aligned at fractional points: cut at the nearest whole pixel.
  auto straight = std::make_shared<Sprite>();
  straight->setClipRect(Rectangle(10.4, 10.6, 20.2, 20));
  straight->addChild(std::make_shared<Quad>(64, 64, 0x000000));
  auto a = renderAlone(straight);
  // Each edge is rounded by itself: left 10.4 to 10, top 10.6 to 11, right and bottom 30.6 to 31.
  // That makes the size 21 by 20.
  EXPECT_EQ(a->getColorBoundsRect(0xFFFFFF, 0x000000, true), Rectangle(10, 11, 21, 20));

  // Turned: the clip follows the turned rectangle.
  auto turned = std::make_shared<Sprite>();
  turned->setPosition(32, 4);
  turned->setRotation(kPi / 4);
  turned->setClipRect(Rectangle(0, 0, 30, 30));
  auto img = std::make_shared<Image>(solidTexture(64, 64, 0xFF000000));
  // The image then covers -20 to 44 in the sprite's space and overruns the clip of 0 to 30 on
  // every side, so each cut seen is the clip's work.
  img->setPosition(-20, -20);
  turned->addChild(img);
  turned->addChild(std::make_shared<Quad>(50, 50, 0x000000));
  auto b = renderAlone(turned);
  std::vector<Point> outline;
  for (const Point& c : {Point(0, 0), Point(30, 0), Point(30, 30), Point(0, 30)})
    outline.push_back(turned->transformationMatrix().transformPoint(c));
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // One pixel on either side of the clip's edge is left unchecked.
      double depth = insideBy(outline, Point(x + 0.5, y + 0.5));
      if (depth > 1) {
        ASSERT_EQ(b->getPixel32(x, y), 0xFF000000u) << x << "," << y;
      }
      if (depth < -1) {
        ASSERT_EQ(b->getPixel32(x, y), 0xFFFFFFFFu) << x << "," << y;
      }
    }
}

// The matrix moves the quad to x 10.5 to 50.5 and y 5 to 45, and the clip ends at x 30.5.
TEST_F(PainterTest, DrawingIntoABitmapKeepsItsMatrixAndClip) {
  auto q = std::make_shared<Quad>(40, 40, 0xff0000);
  BitmapData target(64, 64, true, 0xFFFFFFFF);
  Matrix m(1, 0, 0, 1, 10.5, 5);
  Rectangle clip(0, 0, 30.5, 64);
  target.draw(*q, &m, true, &clip);
  EXPECT_EQ(target.getPixel32(20, 20), 0xFFFF0000u);
  EXPECT_EQ(target.getPixel32(5, 20), 0xFFFFFFFFu);   // left of the quad
  // The quad reaches this pixel, so it stays white because of the clip alone.
  EXPECT_EQ(target.getPixel32(31, 20), 0xFFFFFFFFu);  // right of the clip
  EXPECT_EQ(target.getPixel32(20, 50), 0xFFFFFFFFu);  // below the quad
  uint32_t edge = target.getPixel32(30, 20);          // half covered by the clip
  // Column 30 is half covered, so green falls from 255 to about 127. A clip passed to draw is thus
  // softened, where a sprite's straight clip is moved to whole pixels.
  EXPECT_NEAR((edge >> 8) & 0xff, 127, 3);
}

// The target of the second drawing is also the source of both images. Without reading the pixels
// first, the second image would sample what the first had just written.
TEST_F(PainterTest, DrawingATextureIntoItsOwnPixelsReadsThemFirst) {
  BitmapData start(64, 64, true, 0xFF2040FF);
  start.fillRect(Rectangle(0, 0, 32, 64), 0xFFFF8000);
  auto tex = Texture::fromBitmapData(start);
  auto stage = std::make_shared<Stage>(64, 64, 0xffffff);
  for (double rotation : {0.0, 0.4}) {
    auto img = std::make_shared<Image>(tex);
    img->setPivotX(32);
    img->setPivotY(32);
    img->setPosition(36, 30);
    img->setRotation(rotation);
    img->setScaleX(0.9);
    stage->addChild(img);
  }
  // Must come first, because the next drawing overwrites the texture's own pixels.
  auto expected = stage->drawToBitmapData(nullptr, false);
  stage->drawToBitmapData(tex->pixels(), false);
  std::string why;
  EXPECT_TRUE(imagesMatch(*expected, *tex->pixels(), 0, 0, &why)) << why;
}

TEST_F(PainterTest, RegionsAndSizesOutOfRangeDrawNothingAndDoNotFail) {
  auto tex = solidTexture(16, 16, 0xFF0000FF);
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  // Regions that lie outside the texture, or are no area at all, show nothing.
  for (const Rectangle& r : {Rectangle(0, 1e40, 8, 8), Rectangle(1e40, 0, 8, 8), Rectangle(-1e40, 0, 8, 8),
                             Rectangle(nan, 0, 8, 8), Rectangle(0, nan, 8, 8), Rectangle(0, 0, 8, -1e40)}) {
    auto img = std::make_shared<Image>(std::make_shared<SubTexture>(tex, r));
    img->setPosition(10, 10);
    auto bmp = renderAlone(img);
    // Looks for pixels that differ from opaque white; an empty rectangle means nothing was drawn.
    EXPECT_TRUE(bmp->getColorBoundsRect(0xFFFFFFFF, 0xFFFFFFFF, false).isEmpty()) << r.x << " " << r.y;
  }
  // Regions reaching beyond it are cut to it.
  for (const Rectangle& r : {Rectangle(0, 0, 1e40, 8), Rectangle(0, 0, inf, 8), Rectangle(8, 8, 1e9, 1e9)}) {
    auto img = std::make_shared<Image>(std::make_shared<SubTexture>(tex, r));
    // The result is not examined: the point is that drawing such a region returns without failing.
    renderAlone(img);
  }
  for (double scale : {1e-12, 1e12, -1e9}) {
    auto img = std::make_shared<Image>(tex);
    img->setScaleX(scale);
    img->setScaleY(scale);
    img->setRotation(0.3);
    auto bmp = renderAlone(img);
    // Far corner of the bitmap: whether or not the image reaches it, the pixel must still be
    // opaque.
    EXPECT_EQ(bmp->getPixel32(63, 63) >> 24, 0xFFu);
  }
  auto img = std::make_shared<Image>(tex);
  img->setVertexPosition(3, 1e30, -1e30);
  img->setTexCoords(2, 1e20, 0);
  renderAlone(img);
  auto q = std::make_shared<Quad>(10, 10, 0);
  q->setVertexPosition(1, 1e9, 5);
  q->setRotation(0.5);
  auto bmp = renderAlone(q);
  // Turned back by 0.5 radians, this pixel lies at about (5.8, 5.4) in the quad, inside it even
  // with one corner pulled far to the right. The huge corner must not make the near part vanish.
  EXPECT_EQ(bmp->getPixel32(2, 7), 0xFF000000u);
}

TEST_F(PainterTest, TextOverDirectlyDrawnPixelsOnAClearedTarget) {
  auto nativeStage = std::make_shared<classic::Stage>(120, 60, 0x000000);
  auto graph = std::make_shared<SceneGraph>(nativeStage, Rectangle(0, 0, 120, 60));
  auto root = std::make_shared<Sprite>();
  graph->setRoot(root);
  root->addChild(std::make_shared<Quad>(120, 60, 0x00ff00));
  auto text = std::make_shared<TextField>(120, 60, "O", "Verdana", 48, 0x000000);
  root->addChild(text);
  auto picture = graph->snapshot(true);
  // The quad fills the picture with green, so the bounds of whatever is not green are those of the
  // letter.
  Rectangle ink = picture->getColorBoundsRect(0xFFFFFFFF, 0xFF00FF00, false);
  ASSERT_FALSE(ink.isEmpty());
  // The hole of the O still shows the quad drawn before the text.
  EXPECT_EQ(
      picture->getPixel32(static_cast<int>(ink.x + ink.width / 2), static_cast<int>(ink.y + ink.height / 2)),
      0xFF00FF00u);
}

// Each step changes one setting on the same field and measures or draws again, so a layout kept
// from before the change would be caught.
TEST_F(PainterTest, TextFieldShowsEveryChangeOfTextFormatAndSize) {
  auto tf = std::make_shared<TextField>(100, 40, "Hi", "Verdana", 12, 0x000000);
  Rectangle first = tf->textBounds();
  // The field joins a new stage on each call, so these drawings share nothing but the field
  // itself.
  auto inkOf = [&] { return renderAlone(tf, 128, 64)->getColorBoundsRect(0xFFFFFF, 0xFFFFFF, false); };
  Rectangle ink1 = inkOf();
  EXPECT_EQ(inkOf(), ink1);  // drawn again from the kept layout: the same
  tf->setText("Hi there");
  EXPECT_GT(tf->textBounds().width, first.width);
  EXPECT_GT(inkOf().width, ink1.width);
  Rectangle wide = tf->textBounds();
  tf->setFontSize(20);
  EXPECT_GT(tf->textBounds().height, wide.height);
  tf->setWidth(40);  // now wraps
  // Four less than the field's width of 40.
  EXPECT_LE(tf->textBounds().width, 36.0);
  EXPECT_GT(tf->textBounds().height, wide.height * 1.5);
  tf->setAutoScale(true);
  tf->setHeight(20);
  EXPECT_LT(tf->textBounds().height, 14.0);  // one line in a smaller font
  tf->setColor(0xff0000);
  // Searches for pure red pixels this time, so finding some shows that the new colour was drawn.
  EXPECT_EQ(renderAlone(tf, 128, 64)->getColorBoundsRect(0xFFFFFF, 0xFF0000, false).isEmpty(), false);
}

TEST_F(PainterTest, WorkersRunEveryIndexOnceAlsoFromTwoThreads) {
  RenderWorkers::setLimit(4);
  constexpr int kCount = 200;
  // Atomic because several workers may add at the same time; a plain int would be a data race.
  std::vector<std::atomic<int>> hits(kCount);
  auto runOnce = [&] { RenderWorkers::run(kCount, [&](int i) { hits[i].fetch_add(1); }); };
  runOnce();
  for (auto& h : hits) ASSERT_EQ(h.load(), 1);
  // Two threads hand out work at once, which must neither lose an index nor run one twice.
  std::thread other([&] {
    for (int k = 0; k < 20; ++k) runOnce();
  });
  for (int k = 0; k < 20; ++k) runOnce();
  other.join();
  // One run alone, then twenty from each of the two threads: 41. The join above has to come first,
  // or the other thread might still be counting.
  for (auto& h : hits) ASSERT_EQ(h.load(), 41);
  EXPECT_GE(RenderWorkers::threads(), 1);
  EXPECT_LE(RenderWorkers::threads(), 4);
}

}  // namespace
