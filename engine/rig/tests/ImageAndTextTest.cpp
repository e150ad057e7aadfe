// The engine image (clip rectangle, pixel hit test, corners), the film
// image sprite and the film text sprite.

#include "engine/model/NullReferenceError.h"
#include "engine/rig/Image.h"
#include "engine/rig/MxImage.h"
#include "engine/rig/MxTextField.h"
#include "engine/rig/tests/RigFixture.h"
#include "platform/runtime/BitmapData.h"
#include "platform/scene/Quad.h"
#include "platform/scene/Stage.h"

using platform::Rectangle;
using platform::Value;
using rigtest::RigTest;
using tarvine::MxImage;
using tarvine::MxTextField;

namespace {

class ImageAndTextTest : public RigTest {
 protected:
  // A 64 x 32 atlas: "red" at (0, 0) 20 x 10, "blue" at (20, 0) 30 x 20
  // stored turned, keeping its bitmap when asked.
  static tarvine::TextureAtlasRef atlas(bool keepBitmap = true) {
    auto pixels = platform::BitmapData::create(64, 32, true, 0);
    pixels->fillRect(Rectangle(0, 0, 20, 10), 0xFFFF0000);
    pixels->fillRect(Rectangle(20, 0, 30, 20), 0xFF0000FF);
    // The texture is made from the pixels in both cases; without keepBitmap only the atlas's
    // bitmap for pixel hit tests is missing.
    auto a = std::make_shared<tarvine::TextureAtlas>(platform::Texture::fromBitmapData(*pixels), Value(),
                                                     keepBitmap ? pixels : nullptr);
    a->addRegion("red", Rectangle(0, 0, 20, 10));
    a->addRegion("blue", Rectangle(20, 0, 30, 20), std::nullopt, true);
    return a;
  }
};

// Counts draw calls, so a test can tell a setter that only stores from one that draws at once.
class CountingImage : public MxImage {
 public:
  using MxImage::MxImage;
  void draw(double dt) override {
    ++draws;
    MxImage::draw(dt);
  }
  int draws = 0;
};

TEST_F(ImageAndTextTest, AFreshImageShowsTheSharedEmptyTexture) {
  auto img = make<MxImage>();
  auto other = make<MxImage>(false);
  EXPECT_EQ(img->frameTexture(), MxImage::emptyTexture());
  EXPECT_EQ(other->frameTexture(), MxImage::emptyTexture());
  EXPECT_EQ(img->frameTexture()->width(), 16);
  EXPECT_EQ(img->frameTexture()->height(), 16);
  // Until setColor is called, color() reports this value while the display image stays white.
  EXPECT_EQ(img->color(), 2147483647u);
  EXPECT_TRUE(img->usePixelHitTest());
  EXPECT_FALSE(other->usePixelHitTest());
  auto shown = std::dynamic_pointer_cast<tarvine::Image>(img->display());
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->color(), 0xffffffu);  // the image's own colour until one is set
  img->setColor(0x336699);
  EXPECT_EQ(shown->color(), 0x336699u);
}

TEST_F(ImageAndTextTest, ARegionNameChoosesTheTextureSizeAndBasePose) {
  auto img = make<CountingImage>();
  img->setX(7);
  img->setTextureName(tarvine::Text("red"));  // no atlas yet: only stored
  EXPECT_EQ(img->frameTexture(), MxImage::emptyTexture());
  EXPECT_EQ(img->draws, 0);
  // An offset of 3, 3 shows below whether a path keeps the base pose or resets it to identity.
  img->baseMatrix().setTo(1, 0, 0, 1, 3, 3);
  // Setting the atlas looks up the stored name "red" and takes its size, but does not draw.
  img->setTextureAtlas(atlas());
  EXPECT_EQ(img->frameTexture()->width(), 20);
  EXPECT_EQ(img->width(), 20);
  EXPECT_EQ(img->originalWidth(), 20);
  EXPECT_EQ(img->originalHeight(), 10);
  EXPECT_EQ(img->baseMatrix().tx, 3);  // the atlas path keeps the base pose
  EXPECT_EQ(img->draws, 0);

  img->setTextureName(tarvine::Text("blue"));
  EXPECT_EQ(img->draws, 1);
  img->setTextureName(tarvine::Text("blue"));
  EXPECT_EQ(img->draws, 1);
  EXPECT_EQ(img->width(), 20);  // the turned region stands 20 wide and 30 high
  EXPECT_EQ(img->height(), 30);
  // The platform draws the turned region upright: no second quarter turn.
  EXPECT_TRUE(img->baseMatrix().isIdentity());
  // Drawn at once: the display object carries the sprite's matrix.
  expectMatrix(img->display()->transformationMatrix(), 1, 0, 0, 1, 7, 0);

  auto before = img->frameTexture();
  // An unknown region leaves texture and size as they were, yet the name is stored and the sprite
  // drawn; the null name after it is ignored, so "missing" stays.
  img->setTextureName(tarvine::Text("missing"));
  EXPECT_EQ(img->frameTexture(), before);
  EXPECT_EQ(img->width(), 20);
  EXPECT_TRUE(img->baseMatrix().isIdentity());
  EXPECT_EQ(img->draws, 2);
  img->setTextureName(std::nullopt);
  EXPECT_EQ(img->textureName(), tarvine::Text("missing"));
}

TEST_F(ImageAndTextTest, AGivenTextureIsShownWithItsSize) {
  auto img = make<MxImage>();
  auto texture = platform::Texture::empty(40, 24);
  img->setFrameTexture(texture);
  EXPECT_EQ(img->frameTexture(), texture);
  EXPECT_EQ(img->width(), 40);
  EXPECT_EQ(img->originalHeight(), 24);
  auto shown = std::dynamic_pointer_cast<tarvine::Image>(img->display());
  EXPECT_EQ(shown->texture(), texture);
  // Vertex 3 is the bottom right corner: the quad has taken the texture's 40 x 24, not just the
  // sprite's fields.
  EXPECT_EQ(shown->getVertexPosition(3), platform::Point(40, 24));
}

TEST_F(ImageAndTextTest, ImageOperationsNeedAnEngineImage) {
  auto img = make<MxImage>();
  // A plain Quad is no engine Image, so calls that need one throw instead of being ignored.
  img->setDisplay(std::make_shared<platform::Quad>(5, 5));
  EXPECT_THROW(img->setColor(1), tarvine::NullReferenceError);
  EXPECT_THROW(img->usePixelHitTest(), tarvine::NullReferenceError);
  EXPECT_THROW(img->setTextureAtlas(atlas()), tarvine::NullReferenceError);
}

TEST_F(ImageAndTextTest, PixelHitTestOnARegionUsesTheKeptBitmap) {
  auto a = atlas();
  auto image = std::make_shared<tarvine::Image>(a->getTexture("red"));
  EXPECT_EQ(image->hitTest({5, 5}), nullptr);  // no atlas set on the image
  image->textureAtlas = a;
  EXPECT_EQ(image->hitTest({5, 5}), image.get());
  EXPECT_EQ(image->_textureA, a->getTexture("red"));
  // The region covers 0 to 19 by 0 to 9: the right and bottom edges, x = 20 and y = 10, already
  // count as outside.
  for (platform::Point outside :
       {platform::Point(-1, 5), platform::Point(5, -1), platform::Point(20, 5), platform::Point(5, 10)})
    EXPECT_EQ(image->hitTest(outside), nullptr) << outside.x << "," << outside.y;
  image->setVisible(false);
  EXPECT_EQ(image->hitTest({5, 5}), image.get());  // not for touch: visibility does not count
  EXPECT_EQ(image->hitTest({5, 5}, true), nullptr);

  // Without a bitmap there is no pixel to read, so a point inside the region misses until the
  // pixel test is switched off.
  image->textureAtlas = atlas(false);  // an atlas that keeps no bitmap
  image->setVisible(true);
  EXPECT_EQ(image->hitTest({5, 5}), nullptr);
  image->usePixelHitTest = false;  // the bounds decide
  EXPECT_EQ(image->hitTest({5, 5}), image.get());
}

TEST_F(ImageAndTextTest, AClipRectangleLimitsDrawingToItsStageBounds) {
  auto stage = std::make_shared<platform::Stage>(40, 40, 0x000000);
  stage->stop();
  auto pixels = platform::BitmapData::create(20, 20, true, 0xFF00FF00);
  auto image = std::make_shared<tarvine::Image>(platform::Texture::fromBitmapData(*pixels));
  image->setPosition(10, 10);
  stage->addChild(image);
  EXPECT_FALSE(image->getClipRect(stage.get()).has_value());
  // The clip is given in the image's own coordinates; with the image at (10, 10) it becomes (10,
  // 10, 10, 20) on the stage.
  image->setClipRect(Rectangle(0, 0, 10, 20));
  Rectangle result;
  auto clip = image->getClipRect(stage.get(), &result);
  ASSERT_TRUE(clip);
  EXPECT_EQ(*clip, Rectangle(10, 10, 10, 20));
  EXPECT_EQ(result, *clip);
  auto frame = stage->drawToBitmapData(nullptr, true);
  EXPECT_EQ(frame->getPixel32(12, 15), 0xFF00FF00u);
  // x = 25 lies on the image, which spans 10 to 30, but past the clip's right edge at 20, so it
  // stays transparent.
  EXPECT_EQ(frame->getPixel32(25, 15) >> 24, 0u);

  image->setClipRect(Rectangle(100, 100, 5, 5));  // wholly outside the stage
  // A clip that misses the stage must draw nothing; it must not be taken for having no clip.
  frame = stage->drawToBitmapData(nullptr, true);
  EXPECT_EQ(frame->getColorBoundsRect(0xFF000000, 0, false), Rectangle());
  image->setClipRect(std::nullopt);
  EXPECT_FALSE(image->clipRect());
}

TEST_F(ImageAndTextTest, AClipFollowsTheImageFromFrameToFrame) {
  auto stage = std::make_shared<platform::Stage>(40, 40, 0x000000);
  stage->stop();
  auto pixels = platform::BitmapData::create(20, 20, true, 0xFF00FF00);
  auto image = std::make_shared<tarvine::Image>(platform::Texture::fromBitmapData(*pixels));
  stage->addChild(image);
  image->setClipRect(Rectangle(0, 0, 10, 20));
  // The same place twice, then moved: each frame clips where the image is now.
  for (double x : {0.0, 0.0, 15.0, 15.0, 5.0}) {
    image->setPosition(x, 10);
    auto frame = stage->drawToBitmapData(nullptr, true);
    // Only visible pixels count here: 10 columns starting at x, though the image is 20 wide. A
    // clip left from x = 0 would cover columns 0 to 9 and leave nothing of an image drawn at 15.
    EXPECT_EQ(frame->getColorBoundsRect(0xFF000000, 0, false), Rectangle(x, 10, 10, 20)) << x;
  }
}

TEST_F(ImageAndTextTest, CornersAndTextureCoordinatesAndOwner) {
  auto image = std::make_shared<tarvine::Image>(platform::Texture::empty(10, 10));
  // With three arguments setPosition moves one corner, here corner 0 to (-5, 0); with two it moves
  // the whole image, as in the clip tests.
  image->setPosition(0, -5, 0);
  EXPECT_EQ(image->getVertexPosition(0), platform::Point(-5, 0));
  // One corner is disturbed first so that resetTexCoords has something to undo. The order is top
  // left, top right, bottom left, bottom right.
  image->setTexCoords(3, 0.5, 0.5);
  image->resetTexCoords();
  EXPECT_EQ(image->getTexCoords(0), platform::Point(0, 0));
  EXPECT_EQ(image->getTexCoords(1), platform::Point(1, 0));
  EXPECT_EQ(image->getTexCoords(2), platform::Point(0, 1));
  EXPECT_EQ(image->getTexCoords(3), platform::Point(1, 1));
  auto owner = make<MxImage>();
  image->setOwner(owner);
  EXPECT_EQ(image->owner(), owner);
  // The sprite must have no other owner here; a weak link lets sprite and image refer to each
  // other without keeping both alive.
  owner.reset();
  EXPECT_EQ(image->owner(), nullptr);  // kept weakly
}

TEST_F(ImageAndTextTest, ImageSizeSettersResizeTheDisplayOnly) {
  auto img = make<MxImage>();
  img->preUpdate(kFrame);
  img->setWidth(32);
  img->setHeight(8);
  EXPECT_EQ(img->width(), 32);
  EXPECT_FALSE(img->sizeChanged);
  // The fresh image is 16 x 16, so 32 / 16 gives scale 2 and 8 / 16 gives 0.5; sizeChanged is not
  // raised by it.
  EXPECT_EQ(img->display()->scaleX(), 2);
  EXPECT_EQ(img->display()->scaleY(), 0.5);
}

// The sprite keeps its own last set size apart from the text field's real one. Setters compare
// with the kept size, getters report the real size, so the two differ at the start (0 against 100)
// and while auto size is on.
TEST_F(ImageAndTextTest, TextFieldSizeIsTheTextFieldsAndSettersCompareTheHeldSize) {
  auto text = make<MxTextField>("Verdana", 20, 0x112233, true);
  auto tf = text->textField();
  EXPECT_EQ(text->width(), 100);
  EXPECT_EQ(text->height(), 100);
  EXPECT_EQ(text->text(), "");
  EXPECT_EQ(text->fontSize(), 20);
  EXPECT_EQ(text->color(), 0x112233u);
  EXPECT_TRUE(text->bold());
  text->setWidth(0);  // the held width is 0 already
  EXPECT_EQ(tf->width(), 100);
  text->setWidth(50);
  EXPECT_EQ(tf->width(), 50);
  text->setText("a rather long line of text");
  text->setAutoSize("horizontal");
  double grown = text->width();
  EXPECT_GT(grown, 50);
  text->setWidth(50);  // the held value: nothing happens
  EXPECT_EQ(text->width(), grown);
  text->setAutoSize("none");
  // Turning auto size off brings back the 50 set before, which the growth had not overwritten.
  EXPECT_EQ(text->width(), 50);
  text->setHeight(30);
  EXPECT_EQ(tf->height(), 30);
}

TEST_F(ImageAndTextTest, TextFieldPropertiesPassThrough) {
  auto text = make<MxTextField>();
  auto tf = text->textField();
  // Properties are set by name and then read from the text field itself, so a name that reaches
  // the wrong setter, or none, shows up.
  text->setProperty("text", Value("台词"));
  text->setProperty("hAlign", Value("left"));
  text->setProperty("vAlign", Value("top"));
  text->setProperty("border", Value(true));
  text->setProperty("italic", Value(true));
  text->setProperty("underline", Value(true));
  text->setProperty("kerning", Value(false));
  text->setProperty("autoScale", Value(true));
  text->setProperty("batchable", Value(true));
  text->setProperty("fontName", Value("黑体"));
  EXPECT_EQ(tf->text(), "台词");
  EXPECT_EQ(tf->hAlign(), "left");
  EXPECT_EQ(tf->vAlign(), "top");
  EXPECT_TRUE(tf->border());
  EXPECT_TRUE(tf->italic());
  EXPECT_TRUE(tf->underline());
  EXPECT_FALSE(tf->kerning());
  EXPECT_TRUE(tf->autoScale());
  EXPECT_TRUE(tf->batchable());
  EXPECT_EQ(tf->fontName(), "黑体");
  EXPECT_EQ(text->getProperty("fontSize"), Value(12.0));
  EXPECT_EQ(text->getProperty("width"), Value(100.0));
}

}  // namespace
