// Hover, pan and swipe driven by scripted touches.

#include <cmath>

#include "engine/gesture/HoverGesture.h"
#include "engine/gesture/PanGesture.h"
#include "engine/gesture/SwipeGesture.h"
#include "engine/gesture/TapGesture.h"
#include "engine/gesture/tests/GestureFixture.h"
#include "platform/scene/TouchEvent.h"

using namespace vornGesture;
using gesturetest::GestureFixture;
using platform::TouchPhase;

namespace {

using GestureMotionTest = GestureFixture;

TEST_F(GestureMotionTest, HoverBeginsAtASecondCloseSampleAndEndsWhenThePointerLeaves) {
  attach(GestureVars().onHover(std::make_shared<HoverGesture>(record("hover"), record("hover"))));
  driver->hover(350, 350);
  EXPECT_TRUE(log.empty());  // the first sample measures from 0: its whole time stamp
  // The manual clock starts at 10000 ms, so the first sample counted a gap of 10 s. This one is 50
  // ms, short enough to begin the hover.
  advance(50);
  driver->hover(355, 350);
  EXPECT_EQ(log, (std::vector<std::string>{"hover:began"}));
  advance(50);
  driver->hover(360, 350);
  driver->hover(600, 350);  // over the stage: the target hears it without a touch of its own
  EXPECT_EQ(log, (std::vector<std::string>{"hover:began", "hover:ended"}));
}

TEST_F(GestureMotionTest, HoverNeedsSamplesLessThanATenthOfASecondApart) {
  attach(GestureVars().onHover(std::make_shared<HoverGesture>(record("hover"), record("hover"))));
  for (int i = 0; i < 5; ++i) {
    driver->hover(350 + i, 350);
    advance(200);
  }
  EXPECT_TRUE(log.empty());
  // The gap before the next sample is 200 + 20 = 220 ms, still too long. The sample after that
  // follows by 20 ms and begins the hover.
  advance(20);
  driver->hover(340, 350);
  advance(20);
  driver->hover(341, 350);
  EXPECT_EQ(log, (std::vector<std::string>{"hover:began"}));
  // Contact ends a begun hover without an "ended" call.
  driver->down(0, 341, 350);
  driver->up(0, 341, 350);
  EXPECT_EQ(log, (std::vector<std::string>{"hover:began"}));
}

TEST_F(GestureMotionTest, AHoverSampleOutsideItsAreaEndsTheWalkOfThatEvent) {
  auto hover = std::make_shared<HoverGesture>(record("hover"));
  hover->setConfig("max_dist", 0);
  attach(GestureVars().onTap(std::make_shared<TapGesture>(record("tap"))).onHover(hover));
  // Built by hand because the case needs a touch that names the target while lying outside it, at
  // x = 300 + 100 + 1 = 401.
  auto touch = std::make_shared<platform::Touch>(7);
  touch->setTarget(target);
  touch->setPhase(TouchPhase::Hover);
  touch->setTimestamp(10);
  // Outside the target's bounds although it names the target: the hover is
  // recognized and the tap after it in the list never sees the event.
  touch->setPosition(left + size + 1, 350);
  platform::TouchEvent outside({touch}, 10);
  target->dispatchEvent(outside);
  // The outside event has to be sent first: probed searches every step recorded so far, so an
  // earlier inside event would make this check fail.
  EXPECT_FALSE(probed("tap", Kind::Check, {TouchPhase::Hover}));
  touch->setPosition(350, 350);
  platform::TouchEvent inside({touch}, 10);
  target->dispatchEvent(inside);
  EXPECT_TRUE(probed("tap", Kind::Check, {TouchPhase::Hover}));
}

// The limit applies to each axis alone, not to the distance: (9.9, 9.9) is about 14 pixels long
// and still begins nothing, while (10, 0) does.
TEST_F(GestureMotionTest, PanBeginsAfter10PixelsInXOrInY) {
  struct Case {
    double dx, dy;
    bool begins;
  };
  const Case cases[] = {
      {9.9, 9.9, false}, {10, 0, true}, {0, 10, true}, {-10, 0, true}, {0, -10, true}, {-9.9, 9.9, false},
  };
  for (const auto& c : cases) {
    log.clear();
    // A new target takes the previous case's manager with it, which would otherwise log this
    // case's touches too.
    freshTarget();
    attach(GestureVars().onPan(std::make_shared<PanGesture>(record("began"), record("changed"))));
    driver->down(0, 350, 350);
    driver->move(0, 350 + c.dx, 350 + c.dy);
    EXPECT_EQ(count("began:began"), c.begins ? 1u : 0u) << c.dx << "," << c.dy;
    driver->up(0, 350 + c.dx, 350 + c.dy);
  }
}

TEST_F(GestureMotionTest, PanReportsEachStepThenEndsAtTheLift) {
  const VornGestureEvent* beganEvent = nullptr;
  const VornGestureEvent* changedEvent = nullptr;
  attach(GestureVars().onPan(std::make_shared<PanGesture>(
      [&](VornGestureEvent& e) {
        // The addresses are compared below to show that one event object serves the whole pan. A
        // callback that needs the values later has to copy them, as the fixture does with its
        // snapshots.
        beganEvent = &e;
        record("began")(e);
      },
      [&](VornGestureEvent& e) {
        changedEvent = &e;
        record("changed")(e);
      },
      record("ended"))));
  driver->down(0, 350, 350);
  driver->move(0, 355, 350);
  driver->move(0, 362, 350);
  driver->move(0, 365, 352);
  driver->up(0, 365, 352);
  EXPECT_EQ(log, (std::vector<std::string>{"began:began", "changed:began", "changed:began", "changed:began",
                                           "ended:ended"}));
  ASSERT_EQ(events.size(), 5u);
  EXPECT_TRUE(std::isnan(events[0].dx));  // no step before the first pan
  // The first move, 5 pixels, is too short. The second reaches 12 and begins the pan, and its
  // changed call carries only the last step, 362 - 355 = 7.
  EXPECT_EQ(events[1].dx, 7);
  EXPECT_EQ(events[2].dx, 3);
  EXPECT_EQ(events[2].dy, 2);
  // The lift is reported as a change as well, with a step of 0, before ended.
  EXPECT_EQ(events[3].dx, 0);
  EXPECT_EQ(beganEvent, changedEvent);
  // Until it begins, the pan sees touches through its check; once running it gets them as updates,
  // the lift included.
  EXPECT_TRUE(probed("pan", Kind::Check, {TouchPhase::Moved}));
  EXPECT_TRUE(probed("pan", Kind::Update, {TouchPhase::Ended}));

  // The next pan's began still shows the last step of the previous one.
  events.clear();
  driver->down(0, 350, 350);
  driver->move(0, 340, 350);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0].state, "began");
  EXPECT_EQ(events[0].dx, 0);
  EXPECT_EQ(events[1].dx, -10);
}

TEST_F(GestureMotionTest, PanReportsNoStepForAStationaryTouch) {
  attach(
      GestureVars().onPan(std::make_shared<PanGesture>(record("began"), record("changed"), record("ended"))));
  driver->down(0, 350, 350);
  driver->move(0, 370, 350);
  driver->down(1, 320, 320);  // the first touch is stationary in this event
  driver->up(1, 320, 320);
  // Began and changed come from the move, then one changed each from the second finger's press and
  // lift, both with a step of 0.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[1].dx, 20);
  EXPECT_EQ(events[2].dx, 0);
  EXPECT_EQ(events[3].dx, 0);
}

// Even a drag of 100 pixels on both axes brings no changed or ended call when the began callback
// is null.
TEST_F(GestureMotionTest, PanWithoutABeganCallbackNeverRuns) {
  attach(GestureVars().onPan(std::make_shared<PanGesture>(nullptr, record("changed"), record("ended"))));
  driver->drag(350, 350, 450, 450);
  EXPECT_TRUE(log.empty());
}

TEST_F(GestureMotionTest, ARunningPanTakesEveryEventFromATapOfTheSameManager) {
  attach(GestureVars()
             .onTap(std::make_shared<TapGesture>(record("tap")))
             .onPan(std::make_shared<PanGesture>(record("pan"), nullptr, record("pan"))));
  driver->down(0, 350, 350);
  driver->move(0, 370, 350);
  // Goes back to the press position, so that the lift would suit a tap if the pan were not
  // running.
  driver->move(0, 350, 350);
  driver->up(0, 350, 350);
  EXPECT_EQ(log, (std::vector<std::string>{"pan:began", "pan:ended"}));
  // Shows that the tap is only shut out while the pan runs and works again afterwards.
  driver->tap(350, 350);
  EXPECT_EQ(log.back(), "tap:recognized");
}

TEST_F(GestureMotionTest, PanWithSimultaneousRecognitionIsUpdatedOnlyWhenItsCheckSucceeds) {
  attach(GestureVars()
             .onTap(std::make_shared<TapGesture>(record("tap")))
             .onPan(std::make_shared<PanGesture>(record("began"), record("changed"), record("ended"))),
         true);
  driver->down(0, 350, 350);
  driver->move(0, 370, 350);
  // Leaves no line in the log: with simultaneous recognition a running pan is not updated by
  // itself, and the check does not succeed for this 5 pixel step.
  driver->move(0, 375, 350);
  driver->up(0, 375, 350);
  // The crossing move gives began and changed; the lift recognizes it again
  // (changed, ended); the tap, still within its area, fires on the same lift.
  EXPECT_EQ(log, (std::vector<std::string>{"began:began", "changed:began", "changed:began", "ended:ended",
                                           "tap:recognized"}));
}

TEST_F(GestureMotionTest, SwipeIsJudgedByTheLastStepAtTheLift) {
  struct Case {
    const char* name;
    std::vector<std::pair<double, std::pair<double, double>>> moves;  // wait, then move to (x, y)
    bool swipe;
  };
  // Sideways, 6 pixels are enough at any of the speeds tried and 5 are not. Downwards the time
  // since the previous move counts too: 50 ms passes and 150 ms does not. A single step down has
  // no earlier move to be timed against and fails, and a long path does not help a last step of 2
  // pixels.
  const Case cases[] = {
      {"slow sideways step", {{500, {356, 350}}}, true},
      {"five pixels", {{10, {355, 350}}}, false},
      {"quick step down", {{50, {350, 356}}, {50, {350, 362}}}, true},
      {"slow step down", {{50, {350, 356}}, {150, {350, 362}}}, false},
      {"single step down", {{10, {350, 360}}}, false},
      {"large path, small last step", {{10, {380, 380}}, {10, {382, 382}}}, false},
      {"no move", {}, false},
  };
  for (const auto& c : cases) {
    events.clear();
    freshTarget();
    attach(GestureVars().onSwipe(std::make_shared<SwipeGesture>(record("swipe"))));
    driver->down(0, 350, 350);
    double x = 350, y = 350;
    for (const auto& [wait, to] : c.moves) {
      advance(wait);
      x = to.first;
      y = to.second;
      driver->move(0, x, y);
    }
    // This pause must not matter, because the interval runs between the last two moves and not up
    // to the lift.
    advance(500);
    driver->up(0, x, y);
    EXPECT_EQ(events.size(), c.swipe ? 1u : 0u) << c.name;
  }
}

TEST_F(GestureMotionTest, SwipeEventCarriesTheStepAndItsInterval) {
  std::vector<std::shared_ptr<platform::Object>> seen;
  attach(GestureVars().onSwipe(std::make_shared<SwipeGesture>([&](VornGestureEvent& e) {
    // Holding the first event keeps its memory in use, so the second cannot get the same address
    // and the comparison below is meaningful.
    seen.push_back(e.shared_from_this());
    record("swipe")(e);
  })));
  for (int i = 0; i < 2; ++i) {
    driver->down(0, 350, 350);
    advance(40);
    driver->move(0, 350, 354);
    advance(60);
    driver->move(0, 358, 360);
    driver->up(0, 358, 360);
  }
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].state, "recognized");
  // The step runs from (350, 354) to (358, 360), giving 8 and 6, and took 60 ms. The 40 ms between
  // the press and the first move are not counted.
  EXPECT_EQ(events[0].dx, 8);
  EXPECT_EQ(events[0].dy, 6);
  EXPECT_NEAR(events[0].interval, 0.06, 1e-9);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NE(seen[0], seen[1]);  // a fresh event per recognition
}

}  // namespace
