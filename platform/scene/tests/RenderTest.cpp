/*
 * Draws small scenes into bitmaps and compares chosen pixels, bounds or whole pictures with values
 * worked out by hand. Most tests build one object, pass it to renderAlone, which puts it on a
 * white stage of its own, and read back single pixels, so blending is judged against white. The
 * glow test keeps one stage over many drawings instead, because it counts how often the filter
 * does its work. The last test joins a scene and a native overlay in one graph and compares the
 * snapshot with a stored image. Expected positions follow from the sizes, scales and offsets set
 * just before.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/core/RunLoop.h"
#include "platform/runtime/PNGCodec.h"
#include "platform/scene/Canvas.h"
#include "platform/scene/GlowFilter.h"
#include "platform/scene/Image.h"
#include "platform/scene/ImageCompare.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/Sprite.h"
#include "platform/scene/TextField.h"
#include "platform/scene/TextureAtlas.h"
#include "platform/scene/classic/Shape.h"
#include "platform/scene/classic/TextField.h"

using namespace platform;

namespace {

// A 64x32 atlas: region "plain" (0,0,32,32) with a red top half and a blue
// bottom half; region "turned" at (32,0,16,32) holding a 32x16 picture
// (left green, right yellow, black top-left corner) turned a quarter clockwise.
ConcreteTextureRef makeAtlasTexture() {
  // Everything starts transparent, and columns 48 to 63 stay so, since the two regions end at x =
  // 48.
  BitmapData atlas(64, 32, true, 0);
  atlas.fillRect(Rectangle(0, 0, 32, 16), 0xFFFF0000);
  atlas.fillRect(Rectangle(0, 16, 32, 16), 0xFF0000FF);
  BitmapData upright(32, 16, true, 0xFF00C000);
  upright.fillRect(Rectangle(16, 0, 16, 16), 0xFFFFFF00);
  upright.fillRect(Rectangle(0, 0, 4, 4), 0xFF000000);
  Matrix turn;
  turn.rotate(3.141592653589793 / 2);
  // The quarter turn sends (x, y) to (-y, x), so the 32x16 picture lands on x from -16 to 0 and y
  // from 0 to 32. Moving it by 48 puts it on x 32 to 48, exactly the "turned" region. The
  // picture's top-left corner ends at the region's top right.
  turn.translate(48, 0);
  atlas.draw(upright, &turn);
  return Texture::fromBitmapData(atlas);
}

// The width and height of "turned" are those of the stored, turned area, 16x32; the texture taken
// from it measures 32x16.
const char* kAtlasXml = R"(<TextureAtlas imagePath="atlas.png">
  <SubTexture name="plain" x="0" y="0" width="32" height="32"/>
  <SubTexture name="turned" x="32" y="0" width="16" height="32" rotated="true"/>
</TextureAtlas>)";

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fresh loop with a manual clock keeps time from moving by itself while a picture is made.
    RunLoop::main().reset();
    RunLoop::main().useManualClock();
  }
  void TearDown() override { RunLoop::main().reset(); }

  // Renders obj alone on a w x h stage over white.
  static BitmapDataRef renderAlone(const DisplayObjectRef& obj, int w = 64, int h = 64) {
    // The stage lives just for this call, so a test can change an object and render it again to
    // get an independent picture.
    auto stage = std::make_shared<Stage>(w, h, 0xffffff);
    stage->addChild(obj);
    return stage->drawToBitmapData(nullptr, false);
  }
};

TEST_F(RenderTest, QuadsAlphaAndNestedTransforms) {
  auto holder = std::make_shared<Sprite>();
  holder->setPosition(10, 10);
  holder->setAlpha(0.5);
  auto q = std::make_shared<Quad>(20, 10, 0xff0000);
  // Doubling the 20 wide quad makes it cover x from 10 to 50. Pixel 45 is therefore inside because
  // of the scale, and 51 is outside.
  q->setScaleX(2);
  holder->addChild(q);
  auto bmp = renderAlone(holder);
  EXPECT_EQ(bmp->getPixel32(5, 5), 0xFFFFFFFFu);
  // The holder's alpha reaches its child. Half red over white leaves red at 255 and brings green
  // to about 127, so green is the channel that shows the blend.
  uint32_t inside = bmp->getPixel32(45, 15);  // half red over white
  EXPECT_NEAR((inside >> 8) & 0xff, 127, 2);
  EXPECT_EQ((inside >> 16) & 0xff, 255u);
  EXPECT_EQ(bmp->getPixel32(51, 15), 0xFFFFFFFFu);  // beyond the scaled width
}

TEST_F(RenderTest, AtlasRegionsIncludingARotatedOneShowUpright) {
  auto atlas = std::make_shared<TextureAtlas>(makeAtlasTexture(), kAtlasXml);
  ASSERT_TRUE(atlas->getRotation("turned"));
  auto turned = std::make_shared<Image>(atlas->getTexture("turned"));
  EXPECT_DOUBLE_EQ(turned->width(), 32);
  EXPECT_DOUBLE_EQ(turned->height(), 16);
  // Without smoothing a pixel takes one texel's colour, which the exact comparisons below rely on.
  turned->setTextureSmoothing("none");
  auto bmp = renderAlone(turned);
  EXPECT_EQ(bmp->getPixel32(1, 1), 0xFF000000u);   // the corner mark stays top-left
  EXPECT_EQ(bmp->getPixel32(8, 10), 0xFF00C000u);  // green on the left
  EXPECT_EQ(bmp->getPixel32(24, 8), 0xFFFFFF00u);  // yellow on the right
  EXPECT_EQ(bmp->getPixel32(8, 20), 0xFFFFFFFFu);  // nothing below 16

  auto plain = std::make_shared<Image>(atlas->getTexture("plain"));
  plain->setColor(0x00ff00);  // tint: red * green = black, blue * green = black
  // The picture now covers y from 32 to 64, so pixel row 40 falls in the red half (row 8 of the
  // region) and row 56 in the blue half (row 24).
  plain->setY(32);
  auto bmp2 = renderAlone(plain);
  EXPECT_EQ(bmp2->getPixel32(10, 40), 0xFF000000u);
  // White is the neutral tint: multiplying by it gives the texture's own colours back, so the
  // earlier tint must leave no trace in the shared texture.
  plain->setColor(0xffffff);
  auto bmp3 = renderAlone(plain);
  EXPECT_EQ(bmp3->getPixel32(10, 40), 0xFFFF0000u);
  EXPECT_EQ(bmp3->getPixel32(10, 56), 0xFF0000FFu);
}

TEST_F(RenderTest, DistortedImageIsTwoAffineTriangles) {
  BitmapData tex(2, 2, true, 0);
  tex.setPixel32(0, 0, 0xFFFF0000);
  tex.setPixel32(1, 0, 0xFF00FF00);
  tex.setPixel32(0, 1, 0xFF0000FF);
  tex.setPixel32(1, 1, 0xFFFFFF00);
  auto img = std::make_shared<Image>(Texture::fromBitmapData(tex));
  // Smoothing would mix the four single-texel colours across the whole shape and the exact values
  // would not hold.
  img->setTextureSmoothing("none");
  // Corner 3 pulled out: (0,0) (40,0) (0,40) (60,60).
  img->setVertexPosition(0, 0, 0);
  // Corners are numbered top left, top right, bottom left, bottom right. The quad splits along the
  // line from corner 1 to corner 2.
  img->setVertexPosition(1, 40, 0);
  img->setVertexPosition(2, 0, 40);
  img->setVertexPosition(3, 60, 60);
  auto bmp = renderAlone(img);
  EXPECT_EQ(bmp->getPixel32(5, 5), 0xFFFF0000u);    // triangle (0,1,2), texel (0,0)
  // In triangle (1,3,2) the point (50, 50) has weights 0.125, 0.75 and 0.125, which gives texture
  // coordinates (0.875, 0.875) and so the last texel. A mapping over the bounding box would not
  // follow the corners this way.
  EXPECT_EQ(bmp->getPixel32(50, 50), 0xFFFFFF00u);  // triangle (1,3,2), texel (1,1)
  // At y = 10 the right edge, from (40, 0) to (60, 60), is at x of about 43, so 58 is outside
  // although it lies within the bounds.
  EXPECT_EQ(bmp->getPixel32(58, 10), 0xFFFFFFFFu);  // outside both
  EXPECT_EQ(img->getBounds(nullptr), Rectangle(0, 0, 60, 60));
}

TEST_F(RenderTest, ClipRectCanvasAndGlow) {
  auto clip = std::make_shared<Sprite>();
  // The quad is 64 wide but the clip ends at x = 20, so pixel 10 is painted and pixel 30 keeps the
  // white background.
  clip->setClipRect(Rectangle(0, 0, 20, 64));
  auto wide = std::make_shared<Quad>(64, 10, 0x000000);
  clip->addChild(wide);
  auto bmp = renderAlone(clip);
  EXPECT_EQ(bmp->getPixel32(10, 5), 0xFF000000u);
  EXPECT_EQ(bmp->getPixel32(30, 5), 0xFFFFFFFFu);

  auto canvas = std::make_shared<Canvas>();
  canvas->beginFill(0x0000ff);
  canvas->drawCircle(32, 32, 10);
  // A second beginFill without endFill starts a new fill; the circle drawn before keeps its opaque
  // blue.
  canvas->beginFill(0x00ff00, 0.5);
  canvas->drawPolygon({{0, 0}, {10, 0}, {0, 10}});
  EXPECT_EQ(canvas->hitTest({32, 32}), canvas.get());
  EXPECT_EQ(canvas->hitTest({2, 2}), canvas.get());
  // The slanted side of the triangle runs along x + y = 10. The point (9, 9) is inside the
  // triangle's bounding box but past that side, so the hit test has to follow the shape itself.
  EXPECT_EQ(canvas->hitTest({9, 9}), nullptr);
  auto b2 = renderAlone(canvas);
  EXPECT_EQ(b2->getPixel32(32, 32), 0xFF0000FFu);
  // Half-transparent green over white halves the red channel, from 255 to about 127.
  EXPECT_NEAR((b2->getPixel32(2, 2) >> 16) & 0xff, 127, 2);

  auto glowing = std::make_shared<Quad>(20, 20, 0x000000);
  glowing->setPosition(22, 22);
  glowing->setFilter(std::make_shared<GlowFilter>(0xff0000, 1.0, 4.0, 2.0));
  auto b3 = renderAlone(glowing);
  EXPECT_EQ(b3->getPixel32(32, 32), 0xFF000000u);  // the object itself on top
  // The quad begins at x = 22, so this pixel is two to its left. Red glow over white leaves red
  // full and lowers green, hence the two different checks.
  uint32_t halo = b3->getPixel32(20, 32);          // just outside: reddish
  EXPECT_EQ((halo >> 16) & 0xff, 255u);
  EXPECT_LT((halo >> 8) & 0xff, 200u);
  EXPECT_EQ(b3->getPixel32(2, 2), 0xFFFFFFFFu);  // far away: untouched
}

// One filter stays on the text while the scene changes, and glowsMade tells whether a drawing
// reused the earlier glow. A count alone would not notice a stale picture, so results are also
// compared with those of a filter that has nothing to reuse.
TEST_F(RenderTest, AGlowIsMadeAgainOnlyWhenWhatItSurroundsOrItsSettingsChange) {
  auto stage = std::make_shared<Stage>(200, 60, 0x80a0c0);
  auto line = std::make_shared<TextField>(180, 40, "字幕 one", "黑体", 20, 0xffffff);
  line->setPosition(10, 10);
  auto glow = std::make_shared<GlowFilter>(0x000000, 1.0, 1.0);
  line->setFilter(glow);
  stage->addChild(line);
  // Each picture as a glow made anew for it draws it.
  auto fresh = [&] {
    // The copy takes the settings glow has at the time of the call and does its own counting, so
    // this drawing adds nothing to glow's count. Glow goes back on the line afterwards, and taking
    // it off and on again must not make it start over.
    auto own = std::make_shared<GlowFilter>(glow->color(), glow->alpha(), glow->blur(), glow->strength());
    line->setFilter(own);
    auto picture = stage->drawToBitmapData(nullptr, false);
    line->setFilter(glow);
    return picture;
  };
  auto same = [](const BitmapDataRef& a, const BitmapDataRef& b) {
    std::string why;
    // Zero tolerances ask for an exact match: a reused glow has to give the same pixels as a new
    // one.
    return imagesMatch(*a, *b, 0, 0, &why);
  };

  auto first = stage->drawToBitmapData(nullptr, false);
  // Six drawings of an unchanged line, counting the one above, must cost a single glow.
  for (int frame = 0; frame < 5; ++frame) EXPECT_TRUE(same(stage->drawToBitmapData(nullptr, false), first)) << frame;
  EXPECT_EQ(glow->glowsMade(), 1);
  EXPECT_TRUE(same(first, fresh()));
  line->setX(3);  // moved by whole pixels: the same drawing elsewhere
  EXPECT_TRUE(same(stage->drawToBitmapData(nullptr, false), fresh()));
  EXPECT_EQ(glow->glowsMade(), 1);

  struct Change {
    const char* name;
    std::function<void()> apply;
  };
  // The rows are applied in order and never undone, so each builds on the state left by those
  // before it. A new row must alter the picture as it stands by then.
  const Change changes[] = {
      {"text", [&] { line->setText("字幕 two"); }},
      {"colour of the text", [&] { line->setColor(0xffff00); }},
      {"colour of the glow", [&] { glow->setColor(0xff0000); }},
      {"strength", [&] { glow->setStrength(3); }},
      {"alpha", [&] { glow->setAlpha(0.5); }},
      {"blur", [&] { glow->setBlur(6); }},
      {"scale", [&] { line->setScaleX(1.5); }},
  };
  int made = glow->glowsMade();
  // Taken after the move to x = 3, so the first row is compared with the line where it now stands.
  BitmapDataRef before = stage->drawToBitmapData(nullptr, false);
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    c.apply();
    auto now = stage->drawToBitmapData(nullptr, false);
    // Incrementing the expected count asks for exactly one new glow per change, and would also
    // catch an extra one made since the previous row.
    EXPECT_EQ(glow->glowsMade(), ++made);
    // The change has to be visible, otherwise the comparison with a fresh glow could pass even
    // with the old one still in use.
    EXPECT_FALSE(same(now, before));
    EXPECT_TRUE(same(now, fresh()));
    before = now;
  }
}

TEST_F(RenderTest, FontsResolveToTheShippedConfiguration) {
  EXPECT_EQ(TextRenderer::resolveFamily("黑体", "你好"), "Noto Sans CJK SC");
  EXPECT_EQ(TextRenderer::resolveFamily("simhei", "你好"), "Noto Sans CJK SC");
  EXPECT_EQ(TextRenderer::resolveFamily("Verdana", "Hello"), "DejaVu Sans");
  // The answer depends on the text as well as the name: the family that serves Latin letters gives
  // way to one with Chinese glyphs.
  EXPECT_EQ(TextRenderer::resolveFamily("Verdana", "你好"), "Noto Sans CJK SC");
  EXPECT_EQ(TextRenderer::resolveFamily("NoSuchFont", "Hello"), "DejaVu Sans");

  auto tf = std::make_shared<TextField>(60, 30, "你好", "黑体", 20, 0x000000);
  Rectangle tb = tf->textBounds();
  // Two full-width characters at size 20 take nominally 40 pixels, and the range leaves room for
  // differences in font metrics.
  EXPECT_GT(tb.width, 30);
  EXPECT_LT(tb.width, 56);
  auto bmp = renderAlone(tf);
  // The mask leaves out alpha, and passing false asks for the area that is not white, which is
  // where the text left ink.
  Rectangle ink = bmp->getColorBoundsRect(0x00FFFFFF, 0x00FFFFFF, false);
  // Checked first because without any ink the containment below would say nothing about where the
  // text is drawn.
  EXPECT_FALSE(ink.isEmpty());
  EXPECT_TRUE(Rectangle(0, 0, 60, 30).containsRect(ink));
}

// The reference picture: everything the renderer draws, in one scene with
// a native overlay, at an offset viewport as the application uses it.
TEST_F(RenderTest, ReferenceSceneMatchesItsPicture) {
  auto nativeStage = std::make_shared<classic::Stage>(320, 240, 0x484646);
  // The viewport starts 20 pixels down the native stage, so y = 160 in the scene is y = 180
  // natively. Objects under root use scene coordinates, while the overlay further down does not
  // get this shift.
  auto graph = std::make_shared<SceneGraph>(nativeStage, Rectangle(0, 20, 320, 220));
  graph->stage()->setColor(0x203040);
  auto root = std::make_shared<Sprite>();
  graph->setRoot(root);

  auto q1 = std::make_shared<Quad>(60, 40, 0xe04040);
  q1->setPosition(10, 10);
  root->addChild(q1);
  auto q2 = std::make_shared<Quad>(50, 30, 0x40c0e0);
  // With the pivot at its middle, the quad turns about (60, 30), a point inside the first quad, so
  // its transparency is seen over another object as well as over the background.
  q2->setPosition(60, 30);
  q2->setPivotX(25);
  q2->setPivotY(15);
  q2->setRotation(0.5);
  q2->setAlpha(0.7);
  root->addChild(q2);

  auto atlas = std::make_shared<TextureAtlas>(makeAtlasTexture(), kAtlasXml);
  auto plain = std::make_shared<Image>(atlas->getTexture("plain"));
  plain->setPosition(100, 10);
  root->addChild(plain);
  auto turned = std::make_shared<Image>(atlas->getTexture("turned"));
  turned->setPosition(140, 10);
  // The rotated region is also scaled, to 64x32, so the turn and the scale have to combine
  // correctly.
  turned->setScaleX(2);
  turned->setScaleY(2);
  root->addChild(turned);

  auto distorted = std::make_shared<Image>(atlas->getTexture("plain"));
  distorted->setPosition(220, 10);
  // Corners 0 and 2 keep their places on the left side; moving just the right-hand ones stretches
  // the two triangles differently.
  distorted->setVertexPosition(1, 60, 10);
  distorted->setVertexPosition(3, 50, 50);
  root->addChild(distorted);

  auto canvas = std::make_shared<Canvas>();
  canvas->beginFill(0xffd040);
  canvas->drawCircle(40, 110, 25);
  canvas->beginFill(0x60ff60, 0.8);
  canvas->drawPolygon({{80, 90}, {130, 100}, {100, 140}});
  canvas->endFill();
  root->addChild(canvas);

  auto glowing = std::make_shared<Quad>(40, 40, 0xffffff);
  glowing->setPosition(160, 90);
  glowing->setFilter(std::make_shared<GlowFilter>(0xff40ff, 1.0, 6.0, 1.5));
  root->addChild(glowing);

  auto clipped = std::make_shared<Sprite>();
  clipped->setPosition(230, 90);
  // The clip is in the sprite's own coordinates, so the 80 wide child shows its left 40 pixels,
  // from x = 230 to 270 in the scene.
  clipped->setClipRect(Rectangle(0, 0, 40, 40));
  auto under = std::make_shared<Quad>(80, 20, 0x9050ff);
  under->setY(10);
  clipped->addChild(under);
  root->addChild(clipped);

  auto text = std::make_shared<TextField>(300, 40, "你好，世界 Hello", "黑体", 24, 0xffffff);
  text->setPosition(10, 160);
  text->setBorder(true);
  root->addChild(text);

  // The overlay: a rounded panel with a caption, in native stage pixels.
  auto panel = std::make_shared<classic::Shape>();
  panel->graphics().beginFill(0xff2b2b);
  // Two corner radii are 10 and two are 0, so corners taken in the wrong order would alter the
  // picture.
  panel->graphics().drawRoundRectComplex(0, 0, 80, 30, 10, 0, 0, 10);
  panel->graphics().endFill();
  panel->setPosition(230, 200);
  graph->nativeOverlay()->addChild(panel);
  auto caption = std::make_shared<classic::TextField>();
  caption->setDefaultTextFormat(classic::TextFormat("Verdana", 16.0, 0x000000u));
  caption->setAutoSize("left");
  caption->setText("确定 OK");
  caption->setPosition(240, 203);
  graph->nativeOverlay()->addChild(caption);

  auto picture = graph->snapshot();
  // Receives the reason for a mismatch, which becomes the failure message.
  std::string why;
  bool ok = matchesReference(*picture,
                             std::string(ANIMORA_SOURCE_DIR) + "/platform/scene/tests/reference/scene.png",
                             std::string(ANIMORA_TEST_OUTPUT_DIR) + "/scene.png", 8, 0.005, &why);
  EXPECT_TRUE(ok) << why;
}

}  // namespace
