// The scene units: a scene cannot be made before they are read from the
// configuration, so no position of a film turns into NaN unnoticed.

#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/rig/MxCamera.h"
#include "engine/rig/MxGlobal.h"
#include "engine/rig/MxScene.h"
#include "engine/rig/MxSprite.h"
#include "engine/rig/tests/RigFixture.h"

using rigtest::RigTest;
using tarvine::MxGlobal;
using tarvine::MxScene;

namespace {

class SceneUnitsTest : public RigTest {
 protected:
  void TearDown() override {
    MxGlobal::initialization();
    RigTest::TearDown();
  }
};

TEST_F(SceneUnitsTest, ASceneWithoutUnitsIsRefusedWithAClearError) {
  MxGlobal::reset();
  EXPECT_FALSE(MxGlobal::hasUnits());
  try {
    MxScene::defaultScene(nullptr);
    FAIL() << "a scene was made without units";
  } catch (const std::logic_error& e) {
    EXPECT_NE(std::string(e.what()).find("MxGlobal.initialization()"), std::string::npos) << e.what();
  }
}

TEST_F(SceneUnitsTest, OnceTheUnitsAreReadScenesPlaceTheirMembersInPixels) {
  MxGlobal::reset();
  MxGlobal::initialization();
  EXPECT_TRUE(MxGlobal::hasUnits());
  auto scene = MxScene::defaultScene(nullptr);
  ASSERT_NE(scene, nullptr);
  EXPECT_TRUE(std::isfinite(MxGlobal::sceneWidth));
  EXPECT_TRUE(std::isfinite(MxGlobal::fullFrameDelay));
}

// A move in stage units before the units are read is refused with a logged
// error: the position stays where it was, never NaN. Once the units are
// read, the same move places the object in pixels.
TEST_F(SceneUnitsTest, AMoveBeforeTheUnitsAreReadIsRefusedAndLogged) {
  struct Case {
    const char* name;
    std::shared_ptr<tarvine::MxSprite> (*make)();
    double duration;
  };
  const Case cases[] = {
      {"sprite", [] { return tarvine::MxBasic::create<tarvine::MxSprite>(); }, 0},
      {"camera", [] { return std::static_pointer_cast<tarvine::MxSprite>(tarvine::MxCamera::instance()); }, 0},
      {"camera over time", [] { return std::static_pointer_cast<tarvine::MxSprite>(tarvine::MxCamera::instance()); },
       0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tarvine::MxCamera::resetInstance();
    MxGlobal::initialization();
    auto sprite = c.make();
    sprite->setX(12);
    sprite->setY(34);
    sprite->setZ(40);
    MxGlobal::reset();
    traces.clear();
    sprite->moveTo(0.5, 0.25, 2, c.duration);
    for (int i = 0; i < 60; ++i) sprite->preUpdate(kFrame);
    EXPECT_EQ(sprite->x(), 12);
    EXPECT_EQ(sprite->y(), 34);
    EXPECT_EQ(sprite->z(), 40);
    EXPECT_TRUE(traced("a move in stage units before the units are read is refused"));
    MxGlobal::initialization();
    traces.clear();
    sprite->moveTo(0.5, 0.25, 2, 0);
    EXPECT_DOUBLE_EQ(sprite->x(), 0.5 * MxGlobal::sceneWidth);
    EXPECT_DOUBLE_EQ(sprite->y(), 0.25 * MxGlobal::sceneHeight);
    EXPECT_FALSE(traced("refused"));
  }
}

}  // namespace
