// The scene units: a scene cannot be made before they are read from the
// configuration, so no position of a film turns into NaN unnoticed.

#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/rig/MxGlobal.h"
#include "engine/rig/MxScene.h"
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

}  // namespace
