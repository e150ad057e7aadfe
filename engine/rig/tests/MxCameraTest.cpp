// The camera: its pose after construction and reset, script moves at once
// and over time with the "animComplete" report, its script methods.

#include "engine/rig/MxCamera.h"
#include "engine/rig/tests/RigFixture.h"
#include "platform/core/EventDispatcher.h"

using platform::Value;
using rigtest::RigTest;
using tarvine::MxCamera;

namespace {

// Drives the shared camera through its phases frame by frame and collects what it reports to a
// listening dispatcher. Tests that expect reports first hand that dispatcher to the camera under
// REGISTER_PLAYER; until then a finished move has nobody to tell. Positions are given as fractions
// of the 300 unit scene, so 0.5 ends at x 150, while times are given in seconds and counted in
// frames, 60 to the second. The tests therefore step exact numbers of frames and check both sides
// of a move's end.
class MxCameraTest : public RigTest {
 protected:
  void SetUp() override {
    RigTest::SetUp();
    // The camera is fetched rather than made, because constructing a second one throws.
    camera = MxCamera::instance();
    player = std::make_shared<platform::EventDispatcher>();
    // The listener keeps each event's data in order, so the size of reports is the number of
    // completions. It captures this and therefore must not be called after the fixture is gone.
    player->addEventListener(
        "animComplete", platform::makeListener([this](platform::Event& e) { reports.push_back(e.data()); }));
  }
  // Advances only the camera, with the three phases in the order pre, update, post for each frame;
  // nothing is drawn.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      camera->preUpdate(kFrame);
      camera->update(kFrame);
      camera->postUpdate(kFrame);
    }
  }
  std::shared_ptr<MxCamera> camera;
  std::shared_ptr<platform::EventDispatcher> player;
  std::vector<Value> reports;
};

TEST_F(MxCameraTest, ANewOrResetCameraStandsAtTwiceItsFocal) {
  EXPECT_EQ(MxCamera::instance(), camera);
  EXPECT_EQ(camera->focal(), 20);
  EXPECT_EQ(camera->x(), 0);
  EXPECT_EQ(camera->y(), 0);
  EXPECT_EQ(camera->z(), 40);
  EXPECT_EQ(camera->speed(), 0);
  EXPECT_EQ(camera->point().z, 40);
  EXPECT_EQ(camera->target(), nullptr);
  // Pose, focal, target and size are all moved off their initial values, so that the checks after
  // reset() can tell what is restored from what is kept.
  camera->moveTo(0.1, 0.2, 3, 0);
  camera->focalTo(7);
  camera->follow(make<tarvine::MxSprite>());
  camera->resize(100, 50);
  camera->reset();
  EXPECT_EQ(camera->focal(), 20);
  EXPECT_EQ(camera->x(), 0);
  EXPECT_EQ(camera->z(), 40);
  EXPECT_EQ(camera->target(), nullptr);
  // The size survives the reset: the centre is still half of 100 x 50, not that of an earlier
  // size.
  EXPECT_EQ(camera->center().x, 50);
  EXPECT_EQ(camera->center().y, 25);
  EXPECT_EQ(camera->curAnimFrame()->x, tarvine::AnimFrameInfo::NOT_SET);
}

TEST_F(MxCameraTest, OnlyOneCameraCanBeMade) {
  try {
    make<MxCamera>();
    // Reached only if the constructor did not throw; FAIL() then records the failure and leaves
    // the test.
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "");
  }
  EXPECT_EQ(MxCamera::instance(), camera);
}

TEST_F(MxCameraTest, FocalAndSizeChangeAtOnce) {
  // The second argument does not spread the change over time: the new focal is there at once and
  // nothing is playing.
  camera->focalTo(30, 2);
  EXPECT_EQ(camera->focal(), 30);
  EXPECT_FALSE(camera->isPlaying());
  camera->resize(720, 1280);
  EXPECT_EQ(camera->center().x, 360);
  EXPECT_EQ(camera->center().y, 640);
  EXPECT_EQ(camera->center().z, 0);
  auto sprite = make<tarvine::MxSprite>();
  camera->follow(sprite);
  // Following the same sprite again keeps it as the target; it is not a toggle. Only nullptr lets
  // go of it below.
  camera->follow(sprite);
  EXPECT_EQ(camera->target(), sprite);
  camera->follow(nullptr);
  EXPECT_EQ(camera->target(), nullptr);
}

TEST_F(MxCameraTest, AMoveWithoutDurationIsImmediateAndSilent) {
  camera->setConstraintValue(tarvine::MxObject::REGISTER_PLAYER, Value(player));
  camera->moveTo(0.5, 0, 0, 0);
  EXPECT_EQ(camera->x(), 150);
  EXPECT_EQ(camera->y(), 0);
  EXPECT_EQ(camera->z(), 0);
  EXPECT_EQ(camera->speed(), 0);
  frames(5);
  EXPECT_TRUE(reports.empty());
  // 0.33333 x 300 is 99.999, which becomes 100.
  camera->moveTo(0.33333, 0, 0, 0);
  EXPECT_DOUBLE_EQ(camera->x(), 100);  // rounded to the nearest tenth
}

TEST_F(MxCameraTest, ATimedMoveReportsAnimCompleteOnceAtItsEnd) {
  camera->setConstraintValue(tarvine::MxObject::REGISTER_PLAYER, Value(player));
  camera->moveTo(0.5, 0, 40, 1.5);
  EXPECT_EQ(camera->speed(), 1.5);
  EXPECT_TRUE(camera->isPlaying());
  // The duration is held in frames: 1.5 seconds x 60 is 90.
  EXPECT_NEAR(camera->curAnim()->frames->front()->duration, 90, 1e-9);
  // Half of the 90 frames brings the camera half of the way, to 75 of 150.
  frames(45);
  EXPECT_NEAR(camera->x(), 75, 0.001);
  EXPECT_EQ(camera->z(), 40);
  EXPECT_TRUE(camera->isPlaying());
  EXPECT_TRUE(reports.empty());
  frames(45);
  EXPECT_EQ(camera->x(), 150);
  EXPECT_FALSE(camera->isPlaying());
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].get("obj").as<MxCamera>(), camera);
  // The report carries the end position in scene units, 150, not the 0.5 the script passed.
  EXPECT_EQ(reports[0].get("anim").get("x"), Value(150.0));
  frames(30);
  EXPECT_EQ(reports.size(), 1u);
}

TEST_F(MxCameraTest, ARestartedMoveKeepsOneEntryAndReportsOnceAtTheLastEnd) {
  camera->setConstraintValue(tarvine::MxObject::REGISTER_PLAYER, Value(player));
  camera->moveTo(1, 0, 40, 1);
  frames(30);
  // Given halfway through the first move. The new one takes 0.5 x 60 = 30 frames from here, so it
  // must still be running after 29 and be over after one more.
  camera->moveTo(0, 0, 40, 0.5);
  EXPECT_EQ(camera->playingQueue.size(), 1u);
  frames(29);
  EXPECT_TRUE(camera->isPlaying());
  frames(1);
  EXPECT_EQ(camera->x(), 0);
  EXPECT_FALSE(camera->isPlaying());
  EXPECT_EQ(reports.size(), 1u);
}

TEST_F(MxCameraTest, AnImmediateMoveEndsTheRunningTimedMove) {
  camera->setConstraintValue(tarvine::MxObject::REGISTER_PLAYER, Value(player));
  camera->moveTo(1, 0, 40, 1);
  frames(30);
  EXPECT_TRUE(camera->isPlaying());
  // The running move is ended inside this call, so its single report is already there before
  // another frame is stepped.
  camera->moveTo(0.1, 0, 40, 0);
  EXPECT_EQ(camera->x(), 30);
  // The timed move is over: it neither pulls the camera back nor keeps a
  // waiting player waiting.
  EXPECT_FALSE(camera->isPlaying());
  EXPECT_EQ(reports.size(), 1u);
  frames(60);
  EXPECT_EQ(camera->x(), 30);
  EXPECT_EQ(reports.size(), 1u);
}

TEST_F(MxCameraTest, WithoutAPlayerOrAfterFinalityNothingIsReported) {
  camera->moveTo(0.5, 0, 40, 0.5);
  // The move needs 30 frames; the ten extra ones show that ending without a player does no harm to
  // the position.
  frames(40);
  EXPECT_EQ(camera->x(), 150);
  EXPECT_FALSE(camera->isPlaying());

  camera->setConstraintValue(tarvine::MxObject::REGISTER_PLAYER, Value(player));
  camera->moveTo(0, 0, 40, 0.5);
  frames(10);
  // Stops the move where it is, 10 frames into 30, and without a report even though a player is
  // set.
  camera->finality();
  EXPECT_FALSE(camera->isPlaying());
  double stopped = camera->x();
  frames(40);
  EXPECT_EQ(camera->x(), stopped);

  camera->moveTo(0.5, 0, 40, 0.5);
  frames(10);
  camera->reset();  // back to the initial pose, and the move does not go on
  frames(40);
  EXPECT_EQ(camera->x(), 0);
  EXPECT_FALSE(camera->isPlaying());
  EXPECT_TRUE(reports.empty());
}

TEST_F(MxCameraTest, ScriptMethodsAreRegisteredForPlay) {
  for (const char* name : {"focalTo", "follow", "moveTo"})
    EXPECT_EQ(camera->getInterface(name).get("type"), Value("register.play")) << name;
  EXPECT_TRUE(camera->getInterface("zoomIn").isNull());
  // Called the way a script does, without a duration, so the move is immediate: 0.1 and 0.2 x 300
  // give 30 and 60, while the depth unit is 1 and z stays 3.
  camera->getInterface("moveTo").get("func").call({Value(0.1), Value(0.2), Value(3)});
  EXPECT_EQ(camera->x(), 30);
  EXPECT_EQ(camera->y(), 60);
  EXPECT_EQ(camera->z(), 3);
  camera->getInterface("focalTo").get("func").call({Value(12)});
  EXPECT_EQ(camera->focal(), 12);
  auto sprite = make<tarvine::MxSprite>();
  camera->getInterface("follow").get("func").call({Value(sprite)});
  EXPECT_EQ(camera->target(), sprite);
}

}  // namespace
