#include <gtest/gtest.h>

#include "platform/scene/Image.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/TextureAtlas.h"

using namespace platform;

namespace {

TEST(TextureTest, SizesScaleAndSubTextureGeometry) {
  BitmapData bmp(64, 32, true, 0xFF112233);
  auto tex = Texture::fromBitmapData(bmp, false, false, 2.0);
  EXPECT_DOUBLE_EQ(tex->width(), 32);
  EXPECT_DOUBLE_EQ(tex->nativeWidth(), 64);
  bmp.dispose();  // the texture keeps its own copy
  EXPECT_EQ(tex->pixels()->getPixel32(0, 0), 0xFF112233u);

  SubTexture plain(tex, Rectangle(4, 2, 10, 6));
  EXPECT_DOUBLE_EQ(plain.width(), 10);
  Point uv = plain.transformationMatrixToRoot().transformPoint({1, 1});
  EXPECT_DOUBLE_EQ(uv.x, 14.0 / 32);
  EXPECT_DOUBLE_EQ(uv.y, 8.0 / 16);
  SubTexture turned(tex, Rectangle(0, 0, 10, 6), false, std::nullopt, true);
  EXPECT_DOUBLE_EQ(turned.width(), 6);
  EXPECT_DOUBLE_EQ(turned.height(), 10);
  Point corner =
      turned.transformationMatrixToRoot().transformPoint({0, 0});  // shown top-left: stored top-right
  EXPECT_NEAR(corner.x, 10.0 / 32, 1e-12);
  EXPECT_NEAR(corner.y, 0, 1e-12);

  // A framed (trimmed) texture: the image keeps the frame's size and sits inside it.
  auto framed = std::make_shared<SubTexture>(tex, Rectangle(0, 0, 10, 6), false, Rectangle(-3, -2, 16, 10));
  Image img(framed);
  EXPECT_EQ(img.getBounds(&img), Rectangle(3, 2, 10, 6));
  EXPECT_THROW(Image(nullptr), std::invalid_argument);
}

TEST(TextureTest, AtlasFromXmlWithScaleSortedNamesAndRemoval) {
  auto tex = Texture::fromBitmapData(BitmapData(64, 64), false, false, 2.0);
  TextureAtlas atlas(tex, R"(<TextureAtlas>
    <SubTexture name="b" x="0" y="0" width="20" height="10"/>
    <SubTexture name="A" x="20" y="0" width="20" height="10" rotated="TRUE"/>
    <SubTexture name="a2" x="0" y="10" width="8" height="8" frameX="-2" frameY="-2" frameWidth="12" frameHeight="12"/>
  </TextureAtlas>)");
  EXPECT_EQ(atlas.getNames(), (std::vector<std::string>{"A", "a2", "b"}));
  EXPECT_EQ(atlas.getNames("a"), (std::vector<std::string>{"a2"}));
  EXPECT_EQ(*atlas.getRegion("b"), Rectangle(0, 0, 10, 5));
  EXPECT_TRUE(atlas.getRotation("A"));
  EXPECT_EQ(*atlas.getFrame("a2"), Rectangle(-1, -1, 6, 6));
  EXPECT_FALSE(atlas.getFrame("b").has_value());
  EXPECT_EQ(atlas.getTexture("missing"), nullptr);
  EXPECT_EQ(atlas.getTextures().size(), 3u);
  atlas.removeRegion("A");
  EXPECT_EQ(atlas.getNames(), (std::vector<std::string>{"a2", "b"}));
  EXPECT_THROW(TextureAtlas(tex, "<TextureAtlas"), std::invalid_argument);
  atlas.dispose();
  EXPECT_TRUE(tex->isDisposed());
}

TEST(TextureTest, LostContextRunsRestoreCallbacks) {
  auto tex = Texture::fromBitmapData(BitmapData(4, 4, true, 0xFFFF0000));
  auto other = Texture::fromBitmapData(BitmapData(4, 4, true, 0xFF00FF00));
  int restored = 0;
  tex->setOnRestore([&] {
    ++restored;
    tex->uploadBitmapData(BitmapData(4, 4, true, 0xFF0000FF));
  });
  auto graph =
      std::make_shared<SceneGraph>(std::make_shared<classic::Stage>(10, 10), Rectangle(0, 0, 10, 10));
  graph->loseContext();
  EXPECT_EQ(graph->contextDriverInfo(), "Disposed");
  EXPECT_GE(graph->restoreContext(), 1);
  EXPECT_NE(graph->contextDriverInfo(), "Disposed");
  EXPECT_EQ(restored, 1);
  EXPECT_EQ(tex->pixels()->getPixel32(1, 1), 0xFF0000FFu);
  EXPECT_EQ(other->pixels()->getPixel32(1, 1), 0u);  // no callback: the pixels are gone
  tex->dispose();
  EXPECT_TRUE(tex->isDisposed());
}

// Every texture joins the list a context loss walks; one that dies leaves it
// at once, so making and dropping many textures never grows the list (each
// dead entry would otherwise keep the texture's memory).
TEST(TextureTest, DeadTexturesLeaveTheLiveList) {
  const std::size_t before = ConcreteTexture::liveCount();
  auto kept = Texture::fromBitmapData(BitmapData(4, 4, true, 0xFF00FF00));
  EXPECT_EQ(ConcreteTexture::liveCount(), before + 1);
  for (int i = 0; i < 10000; ++i) {
    auto made = i % 2 ? Texture::empty(3, 3) : Texture::fromBitmapData(BitmapData(2, 2, true, 0xFFFFFFFF));
    EXPECT_EQ(ConcreteTexture::liveCount(), before + 2);
    if (i % 3 == 0) made->dispose();  // disposed or not, it leaves when it dies
  }
  EXPECT_EQ(ConcreteTexture::liveCount(), before + 1);
  // A texture dropped before the loss gets no call; the kept one still does.
  int keptRestored = 0, droppedRestored = 0;
  kept->setOnRestore([&] { ++keptRestored; });
  {
    auto dropped = Texture::empty(2, 2);
    dropped->setOnRestore([&] { ++droppedRestored; });
  }
  EXPECT_GE(ConcreteTexture::loseAndRestoreAll(), 1);
  EXPECT_EQ(keptRestored, 1);
  EXPECT_EQ(droppedRestored, 0);
  kept.reset();
  EXPECT_EQ(ConcreteTexture::liveCount(), before);
}

}  // namespace
