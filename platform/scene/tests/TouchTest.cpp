/*
 * Feeds scripted finger and pointer input to a small scene and checks which objects hear a touch
 * event, in what order and with which phases. Each test starts from a reset run loop on a manual
 * clock and a freshly built scene. listen() writes what an object hears into one log shared by its
 * listeners, so comparing the log with an expected list also proves the bubbling order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/scene/Quad.h"
#include "platform/scene/Sprite.h"
#include "platform/scene/Stage.h"
#include "platform/scene/TouchDriver.h"
#include "platform/scene/TouchEvent.h"

using namespace platform;

namespace {

// A stage with a panel holding two buttons side by side.
class TouchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunLoop::main().reset();
    RunLoop::main().useManualClock(1000);
    stage = std::make_shared<Stage>(320, 240);
    panel = std::make_shared<Sprite>();
    panel->setName("panel");
    left = std::make_shared<Quad>(100, 100);
    left->setName("left");
    right = std::make_shared<Quad>(100, 100);
    right->setName("right");
    // Left covers x 0 to 100 and right 150 to 250, both down to y 100, so a point such as (300,
    // 200) hits neither.
    right->setX(150);
    panel->addChild(left);
    panel->addChild(right);
    stage->addChild(panel);
    driver = std::make_unique<TouchDriver>(*stage);
  }
  void TearDown() override {
    // The driver was built on *stage, so it goes before the stage does.
    driver.reset();
    stage.reset();
    RunLoop::main().reset();
  }
  // Logs "listener<-target phases" for each touch event heard by obj.
  void listen(const DisplayObjectRef& obj) {
    // The listener captures a raw pointer: a shared one, stored inside the object it points to,
    // would keep that object alive for good and break the expiry check in the last test.
    obj->on("touch", [this, obj = obj.get()](Event& e) {
      auto& te = static_cast<TouchEvent&>(e);
      std::string s = obj->name() + "<-" + static_cast<DisplayObject*>(e.target())->name();
      // With no touch left on obj the loop adds nothing and the entry ends at the target's name,
      // as in "left<-left".
      for (const auto& t : te.getTouches(obj))
        s += std::string(" ") + std::to_string(t->id()) + t->phaseName();
      log.push_back(s);
    });
  }

  StageRef stage;
  SpriteRef panel;
  QuadRef left, right;
  std::unique_ptr<TouchDriver> driver;
  std::vector<std::string> log;
};

TEST_F(TouchTest, TouchBubblesFromTheHitObjectAndKeepsItsTargetWhileDown) {
  listen(left);
  listen(panel);
  driver->down(1, 50, 50);
  driver->move(1, 200, 50);  // moves over the right button: the target stays left
  driver->up(1, 200, 50);
  EXPECT_EQ(log, (std::vector<std::string>{"left<-left 1began", "panel<-left 1began", "left<-left 1moved",
                                           "panel<-left 1moved", "left<-left 1ended", "panel<-left 1ended"}));
  EXPECT_TRUE(stage->touchProcessor().currentTouches().empty());
}

TEST_F(TouchTest, StopPropagationKeepsTheTouchFromParents) {
  left->on("touch", [](Event& e) { e.stopPropagation(); });
  listen(panel);
  driver->tap(50, 50);
  EXPECT_TRUE(log.empty());
}

TEST_F(TouchTest, TwoFingersOnTwoTargetsWithStationaryPhases) {
  listen(left);
  listen(right);
  listen(panel);
  driver->down(1, 10, 10);
  driver->down(2, 160, 10);
  log.clear();
  driver->move(2, 170, 20);
  // The event goes to the right button's chain; the panel hears both touches
  // once, the left finger being stationary.
  EXPECT_EQ(log, (std::vector<std::string>{"right<-right 2moved", "panel<-right 1stationary 2moved"}));
  log.clear();
  // Both fingers in one event: each object hears it once.
  driver->batch({{1, TouchPhase::Moved, 12, 12}, {2, TouchPhase::Moved, 172, 22}});
  // The panel sits in both chains but is logged once, during the left chain and with both moves;
  // the right chain then passes it over.
  EXPECT_EQ(log, (std::vector<std::string>{"left<-left 1moved", "panel<-left 1moved 2moved",
                                           "right<-right 2moved"}));
  auto t2 = stage->touchProcessor().touchById(2);
  ASSERT_TRUE(t2);
  // The previous position is that of the last move (170), not of the finger going down (160).
  // Movement is 172 - 170 = 2, and the location inside the right button is 172 - 150 = 22.
  EXPECT_DOUBLE_EQ(t2->previousGlobalX(), 170);
  EXPECT_DOUBLE_EQ(t2->globalX(), 172);
  Point mv = t2->getMovement(right.get());
  EXPECT_DOUBLE_EQ(mv.x, 2);
  EXPECT_DOUBLE_EQ(t2->getLocation(right.get()).x, 22);
}

TEST_F(TouchTest, OtherEventsBubbleNormallyWhileATouchIsDelivered) {
  int heard = 0;
  panel->on("custom", [&](Event&) { ++heard; });
  listen(panel);
  // Sends a second bubbling event from inside a touch handler. A tap is one began and one ended,
  // so the panel must count two of each kind.
  left->on("touch", [&](Event&) { left->dispatchEventWith("custom", true); });
  driver->tap(50, 50);
  EXPECT_EQ(heard, 2);
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(TouchTest, TimestampsComeFromTheRunLoopClockInSeconds) {
  double began = -1, ended = -1;
  left->on("touch", [&](Event& e) {
    auto& te = static_cast<TouchEvent&>(e);
    if (auto t = te.getTouch(left.get(), TouchPhase::Began)) began = t->timestamp();
    if (auto t = te.getTouch(left.get(), TouchPhase::Ended)) ended = t->timestamp();
  });
  driver->tap(50, 50, 250);
  // The clock starts at 1000 ms, giving 1.0 s; the 250 ms step passes before the finger lifts,
  // giving 1.25 s.
  EXPECT_DOUBLE_EQ(began, 1.0);
  EXPECT_DOUBLE_EQ(ended, 1.25);
}

TEST_F(TouchTest, HoverFollowsThePointerAndTellsTheOldTarget) {
  listen(left);
  listen(right);
  driver->hover(50, 50);
  driver->hover(60, 50);
  driver->hover(160, 50);  // the left button hears that the pointer moved away
  driver->leave();
  EXPECT_EQ(log, (std::vector<std::string>{"left<-left 0hover", "left<-left 0hover", "left<-left",
                                           "right<-right 0hover", "right<-right"}));
  EXPECT_TRUE(stage->touchProcessor().currentTouches().empty());
}

TEST_F(TouchTest, UnknownFingersAndDoubleBeginsAreIgnored) {
  listen(left);
  // Finger 7 never went down, so there is no touch to move or end.
  driver->move(7, 50, 50);
  driver->up(7, 50, 50);
  EXPECT_TRUE(log.empty());
  driver->down(1, 50, 50);
  driver->down(1, 60, 60);
  EXPECT_EQ(log.size(), 1u);
  // Cancelling ends every finger where it is.
  stage->touchProcessor().cancelTouches();
  EXPECT_EQ(log.back(), "left<-left 1ended");
  EXPECT_TRUE(stage->touchProcessor().currentTouches().empty());
}

TEST_F(TouchTest, TouchOutsideChildrenTargetsTheStage) {
  listen(DisplayObjectRef(stage));
  // Naming the stage after listen() works because the listener reads the name when an event
  // arrives.
  stage->setName("stage");
  driver->tap(300, 200);
  EXPECT_EQ(log, (std::vector<std::string>{"stage<-stage 0began", "stage<-stage 0ended"}));
}

TEST_F(TouchTest, TargetRemovedDuringTouchStillGetsTheRestAndThenIsReleased) {
  listen(left);
  std::weak_ptr<Quad> weak = left;
  driver->down(1, 50, 50);
  left->removeFromParent();
  driver->up(1, 50, 50);
  EXPECT_EQ(log.back(), "left<-left 1ended");
  // This drops the last reference the test holds, so expiry shows that the touch processor let go
  // of its target once the finger was up.
  left.reset();
  EXPECT_TRUE(weak.expired());
}

}  // namespace
