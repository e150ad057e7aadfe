// A sprite tree (atlas images, a nested group with a scaled base pose, a
// text field, a key-framed rotation stepped halfway, depth order and the
// camera's offset pushed onto the scene) drawn by the platform renderer and
// compared with a reference picture.

#include <string>

#include "engine/rig/MxCamera.h"
#include "engine/rig/MxGroup.h"
#include "engine/rig/MxImage.h"
#include "engine/rig/MxTextField.h"
#include "engine/rig/tests/RigFixture.h"
#include "platform/runtime/BitmapData.h"
#include "platform/scene/ImageCompare.h"
#include "platform/scene/Stage.h"

using platform::Rectangle;
using platform::Value;
using rigtest::RigTest;
using tarvine::MxGroup;
using tarvine::MxImage;

namespace {

// "tile": a 32 x 32 checker of two oranges; "bar": a 48 x 12 bar, green over blue.
tarvine::TextureAtlasRef pictureAtlas() {
  auto pixels = platform::BitmapData::create(96, 32, true, 0);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      pixels->fillRect(Rectangle(i * 8, j * 8, 8, 8), (i + j) % 2 ? 0xFFE8503A : 0xFFF5A623);
  pixels->fillRect(Rectangle(32, 0, 48, 6), 0xFF2BA84A);
  pixels->fillRect(Rectangle(32, 6, 48, 6), 0xFF4C65FF);
  auto atlas =
      std::make_shared<tarvine::TextureAtlas>(platform::Texture::fromBitmapData(*pixels), Value(), pixels);
  atlas->addRegion("tile", Rectangle(0, 0, 32, 32));
  atlas->addRegion("bar", Rectangle(32, 0, 48, 12));
  return atlas;
}

class RigPictureTest : public RigTest {
 protected:
  std::shared_ptr<MxImage> image(const char* region, double x, double y, double z) {
    auto img = make<MxImage>();
    img->setTextureAtlas(atlas);
    img->setTextureName(tarvine::Text(region));
    img->setX(x);
    img->setY(y);
    img->setZ(z);
    return img;
  }
  tarvine::TextureAtlasRef atlas = pictureAtlas();
};

TEST_F(RigPictureTest, ASpriteTreeDrawnThroughThePlatformRenderer) {
  auto stage = std::make_shared<platform::Stage>(320, 200, 0x203040);
  stage->stop();
  auto root = make<MxGroup>();
  auto scene = make<MxGroup>();
  root->addChild(scene);
  stage->addChild(root->display());

  auto far = image("tile", 40, 40, 5);
  auto turning = image("bar", 170, 100, 1);  // under the nearer group's half-transparent tile
  auto sub = make<MxGroup>();
  sub->setX(200);
  sub->setY(90);
  sub->setZ(0);
  auto big = image("tile", 0, 0, 0);
  big->animateBase(Value::map({{"sx", 2}, {"sy", 2}, {"centerx", 0}, {"centery", 0}}));
  big->animate(Value::map({{"alpha", 0.6}}), 0);
  auto caption = make<tarvine::MxTextField>("Noto Sans CJK SC", 16, 0xFFFFFF);
  caption->setText("你好 Film");
  caption->setWidth(110);
  caption->setHeight(26);
  caption->setY(66);
  caption->setBorder(true);
  sub->addChild(big);
  sub->addChild(caption);
  // Added nearest first; the depth sort puts the farthest at the back.
  scene->addChild(sub);
  scene->addChild(turning);
  scene->addChild(far);
  scene->zSort();

  // The camera moves; its position is pushed onto the scene, as characters do.
  auto camera = tarvine::MxCamera::instance();
  camera->moveTo(0.1, 0.05, 0, 0);
  scene->passiveOffsets().put(camera.get()).make(-camera->x(), -camera->y());

  turning->animate(Value::map({{"rotate", 60}, {"centerx", 0}, {"centery", 0.5}}), 1);
  for (int i = 0; i < 30; ++i) {
    root->preUpdate(kFrame);
    root->update(kFrame);
    root->postUpdate(kFrame);
    root->draw(kFrame);
  }
  EXPECT_NEAR(turning->curAnimFrame()->chamferX, 30, 0.001);
  EXPECT_TRUE(turning->isPlaying());

  auto picture = stage->drawToBitmapData(nullptr, false);
  std::string why;
  EXPECT_TRUE(platform::matchesReference(
      *picture, std::string(ANIMORA_SOURCE_DIR) + "/engine/rig/tests/reference/sprite-tree.png",
      std::string(ANIMORA_TEST_OUTPUT_DIR) + "/sprite-tree.png", 16, 0.01, &why))
      << why;
}

}  // namespace
