#include <gtest/gtest.h>

#include <filesystem>

#include "engine/assets/NetworkManager.h"
#include "engine/layout/DimenManager.h"
#include "engine/widgets/ImageButton.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/LagreImageView.h"
#include "engine/gesture/VornGestureEvent.h"
#include "engine/widgets/Separation.h"
#include "engine/widgets/tests/WidgetStage.h"
#include "platform/runtime/PNGCodec.h"

using platform::Value;
using tarvine::ImageButton;
using tarvine::ImageView;
using tarvine::LagreImageView;

namespace {

class ImageViewTest : public widgettest::WidgetStage {
 protected:
  void SetUp() override {
    WidgetStage::SetUp();
    atlas = makeAtlas({{"a", 0xFFFF0000}, {"b", 0xFF00FF00}, {"c", 0xFF0000FF}, {"d", 0xFF808080}});
  }
  platform::TextureAtlasRef atlas;
};

TEST_F(ImageViewTest, ImageFromAtlasRegion) {
  auto view = std::make_shared<ImageView>();
  view->setTextureAtlas(atlas);
  view->setTextureName("a");
  view->setWidth(40);
  view->setHeight(30);
  EXPECT_EQ(view->width(), 0);  // no image before it is built
  root->addChild(view);
  ASSERT_TRUE(view->image());
  EXPECT_EQ(view->width(), 40);
  EXPECT_EQ(view->height(), 30);
  EXPECT_DOUBLE_EQ(view->scaleX(), 1.0);
  EXPECT_EQ(view->texture(), atlas->getTexture("a"));

  view->setTextureName("b");
  EXPECT_EQ(view->image()->texture(), atlas->getTexture("b"));
  // The same name again is ignored, even when the atlas region changed meanwhile.
  atlas->addRegion("b", platform::Rectangle(40, 0, 20, 20));
  view->setTextureName("b");
  EXPECT_NE(view->image()->texture(), atlas->getTexture("b"));
  // Null values are ignored.
  view->setConstraintValue("textureName", Value(nullptr));
  view->setConstraintValue("textureAtlas", Value(nullptr));
  view->setTexture(nullptr);
  EXPECT_EQ(view->textureName(), "b");
  EXPECT_EQ(view->textureAtlas(), atlas);

  // A new atlas looks the current name up in it.
  auto other = makeAtlas({{"b", 0xFFFFFF00}});
  view->setTextureAtlas(other);
  EXPECT_EQ(view->image()->texture(), other->getTexture("b"));

  // Without a texture at build time nothing shows until one comes.
  auto empty = std::make_shared<ImageView>();
  root->addChild(empty);
  EXPECT_FALSE(empty->image());
  EXPECT_EQ(empty->width(), 0);
  empty->setTexture(atlas->getTexture("c"));
  ASSERT_TRUE(empty->image());
  EXPECT_EQ(empty->width(), 20);
}

TEST_F(ImageViewTest, ImageButtonStatesAndTaps) {
  auto b = std::make_shared<ImageButton>();
  b->setTextureAtlas(atlas);
  b->setDefaultName("a");  // shown when built, without a lookup now
  b->setDownName("b");
  b->setHoverName("c");
  EXPECT_EQ(b->currentState(), "");
  b->setX(100);
  b->setY(100);
  root->addChild(b);
  EXPECT_EQ(b->image()->texture(), atlas->getTexture("a"));

  int taps = 0;
  Value handler = Value::function([&](const platform::ValueList&) {
    ++taps;
    return Value();
  });
  b->setOnTap(handler);
  b->setOnTap(handler);  // the same function is subscribed once
  EXPECT_EQ(b->currentState(), "");  // already enabled: no state yet
  driver->down(0, 110, 110);
  EXPECT_EQ(b->textureName(), "b");
  driver->up(0, 110, 110);
  EXPECT_EQ(b->currentState(), "up");
  EXPECT_EQ(b->textureName(), "a");
  EXPECT_EQ(taps, 1);

  // Disabled without a disabled texture: faded, texture kept, taps ignored.
  b->setEnabled(false);
  EXPECT_DOUBLE_EQ(b->alpha(), 0.3);
  EXPECT_EQ(b->textureName(), "a");
  driver->tap(110, 110);
  EXPECT_EQ(taps, 1);
  b->onTapPossible(*std::make_shared<vornGesture::VornGestureEvent>("vornGesture", nullptr, "possible"));
  EXPECT_EQ(b->currentState(), "disabled");

  // With a disabled texture: alpha left alone, the texture shown.
  auto d = std::make_shared<ImageButton>();
  d->setTextureAtlas(atlas);
  d->setDefaultName("a");
  d->setDisabledName("d");
  root->addChild(d);
  d->setEnabled(false);
  EXPECT_DOUBLE_EQ(d->alpha(), 1.0);
  EXPECT_EQ(d->textureName(), "d");
  EXPECT_THROW(d->setCurrentState("none"), std::invalid_argument);
}

TEST_F(ImageViewTest, LargeImageArrivesThroughTheRequestQueue) {
  namespace fs = std::filesystem;
  fs::path folder = fs::path(ANIMORA_TEST_OUTPUT_DIR) / "large";
  fs::create_directories(folder);
  auto picture = platform::BitmapData::create(64, 32, true, 0xFF3366CC);
  platform::PNGCodec::writeFile(*picture, (folder / "cover.png").string());
  auto dimen = std::make_shared<tarvine::Dimen>();
  dimen->assetsPath = folder.string();
  tarvine::DimenManager::instance().setNativeDimen(dimen);

  auto shown = std::make_shared<LagreImageView>();
  shown->setTextureName("cover.png");
  auto missing = std::make_shared<LagreImageView>();
  missing->setTextureName("nothing.png");
  place(shown, 30, 40, 128, 64);
  place(missing, 0, 0, 10, 10);
  EXPECT_FALSE(shown->exists());
  EXPECT_FALSE(missing->exists());
  EXPECT_EQ(shown->width(), 0);

  platform::RunLoop::main().runUntil([&] {
    platform::RunLoop::main().advance(100);
    return shown->exists() && tarvine::NetworkManager::instance().runningCount() == 0;
  });
  ASSERT_TRUE(shown->exists());
  EXPECT_FALSE(missing->exists());  // a file that cannot be read shows nothing
  ASSERT_TRUE(shown->image());
  EXPECT_EQ(shown->image()->parent(), graph->nativeOverlay().get());
  shown->invalidate();
  frame();
  EXPECT_EQ(shown->image()->x(), 30);  // where the view lies
  EXPECT_EQ(shown->image()->y(), 40);
  EXPECT_EQ(shown->width(), 128);  // stretched to the layout size
  shown->dispose();
  EXPECT_EQ(shown->image()->parent(), nullptr);
}

TEST_F(ImageViewTest, SeparationDrawsCaptionOverTheLine) {
  auto wide = std::make_shared<tarvine::Separation>(400, 40, 10, 10, "热门", 0x222222);
  nativeStage->addChild(wide);
  ASSERT_TRUE(wide->textField());
  const auto& caption = *wide->textField();
  EXPECT_EQ(caption.height(), 40);
  EXPECT_NEAR(caption.width(), caption.textWidth() + 8, 1e-9);
  EXPECT_NEAR(caption.x(), (400 - caption.width()) * 0.5, 1e-9);
  EXPECT_EQ(caption.getTextFormat().color.value_or(0), 0xFFFFFFu);
  // The box reaches 0.2 h beyond the caption on both sides.
  auto bounds = wide->graphics().bounds();
  EXPECT_NEAR(bounds.x, 10 - 0.5, 1e-6);  // the line starts at the left padding
  EXPECT_NEAR(bounds.height, 40 + 1, 1e-6);

  // A caption wider than the separation overhangs its left edge.
  auto narrow = std::make_shared<tarvine::Separation>(20, 40, 0, 0, "一个很长很长的标题", 0x222222);
  nativeStage->addChild(narrow);
  EXPECT_LT(narrow->textField()->x(), 0);
}

}  // namespace
