// Pinch and rotation driven by scripted two-finger touches.

#include <cmath>
#include <numbers>

#include "engine/gesture/RotationGesture.h"
#include "engine/gesture/tests/GestureFixture.h"

using namespace vornGesture;
using gesturetest::GestureFixture;
using platform::TouchPhase;

namespace {

class GestureTwoFingerTest : public GestureFixture {
 protected:
  void SetUp() override {
    GestureFixture::SetUp();
    // A large target for two fingers: (200, 200) to (600, 600).
    big = std::make_shared<platform::Quad>(400, 400);
    big->setPosition(200, 200);
    stage->addChild(big);
  }
  void TearDown() override {
    big.reset();
    GestureFixture::TearDown();
  }

  std::shared_ptr<GestureManager> pinch() {
    auto g = std::make_shared<Gesture>("pinch");
    g->onBegan(record("pinch")).onChanged(record("pinch")).onEnded(record("pinch"));
    return GestureManager::add(big, GestureVars().onPinch(g));
  }
  std::shared_ptr<GestureManager> rotation() {
    return GestureManager::add(big, GestureVars().onRotation(std::make_shared<RotationGesture>(
                                        record("rotate"), record("rotate"), record("rotate"))));
  }
  double totalRotation() const {
    double sum = 0;
    for (const auto& e : events)
      if (!std::isnan(e.rotation)) sum += e.rotation;
    return sum;
  }
  // Moves finger id around (cx, cy) at radius r from angle a0 to a1 (radians,
  // screen coordinates with y down) in steps.
  void circle(int id, double cx, double cy, double r, double a0, double a1, int steps) {
    for (int i = 1; i <= steps; ++i) {
      double a = a0 + (a1 - a0) * i / steps;
      driver->move(id, cx + r * std::cos(a), cy + r * std::sin(a));
    }
  }

  std::shared_ptr<platform::Quad> big;
};

TEST_F(GestureTwoFingerTest, PinchBeginsWhenAFingerMoves10Pixels) {
  struct Case {
    double d0x, d0y, d1x, d1y;  // movement of each finger from where it came down
    bool begins;
  };
  const Case cases[] = {
      {9, 9, -9, -9, false}, {10, 0, 0, 0, true},      {0, 0, 0, 10, true},
      {0, 0, -10, 0, true},  {0, -9.5, 0, 9.5, false},
  };
  for (const auto& c : cases) {
    log.clear();
    auto gm = pinch();
    driver->down(0, 300, 400);
    driver->down(1, 400, 400);
    driver->batch(
        {{0, TouchPhase::Moved, 300 + c.d0x, 400 + c.d0y}, {1, TouchPhase::Moved, 400 + c.d1x, 400 + c.d1y}});
    EXPECT_EQ(count("pinch:began"), c.begins ? 1u : 0u)
        << c.d0x << "," << c.d0y << " " << c.d1x << "," << c.d1y;
    driver->up(0, 300, 400);
    driver->up(1, 400, 400);
    gm->remove("pinch");
  }
}

TEST_F(GestureTwoFingerTest, PinchReportsCentreMovementAndScaleUntilAThirdTouch) {
  auto gm = pinch();
  driver->down(0, 300, 400);
  driver->down(1, 400, 400);
  EXPECT_TRUE(probed("pinch", Kind::Check, {TouchPhase::Stationary, TouchPhase::Began}));
  EXPECT_EQ(gm->firstGesture()->t->gestureType(), "pinch");
  EXPECT_TRUE(gm->firstGesture()->r);

  driver->move(0, 290, 400);  // begins: fingers 110 apart, centre (345, 400)
  driver->move(0, 300, 400);  // 100 apart, centre (350, 400)
  driver->batch({{0, TouchPhase::Moved, 298, 396}, {1, TouchPhase::Moved, 408, 396}});  // 110 apart
  EXPECT_TRUE(probed("pinch", Kind::Update, {TouchPhase::Moved, TouchPhase::Moved}));
  ASSERT_EQ(log, (std::vector<std::string>{"pinch:began", "pinch:began", "pinch:began"}));
  // The first change is measured against the distance at the begin.
  EXPECT_DOUBLE_EQ(events[1].dScale, 100.0 / 110.0);
  EXPECT_DOUBLE_EQ(events[1].dx, 5);
  EXPECT_DOUBLE_EQ(events[1].dy, 0);
  EXPECT_DOUBLE_EQ(events[2].dScale, 1.1);
  EXPECT_DOUBLE_EQ(events[2].dx, 3);
  EXPECT_DOUBLE_EQ(events[2].dy, -4);
  ASSERT_TRUE(events[2].hasLocation);
  EXPECT_DOUBLE_EQ(events[2].localX, 153);  // the centre (353, 396) in the target's space
  EXPECT_DOUBLE_EQ(events[2].localY, 196);

  driver->down(2, 500, 500);
  EXPECT_EQ(log.back(), "pinch:ended");
  EXPECT_FALSE(gm->firstGesture()->r);
  driver->move(0, 250, 400);
  EXPECT_EQ(log.size(), 4u);
}

TEST_F(GestureTwoFingerTest, PinchEndsWhenAFingerLifts) {
  pinch();
  driver->down(0, 300, 400);
  driver->down(1, 400, 400);
  driver->move(1, 420, 400);
  driver->move(1, 430, 400);
  driver->up(0, 300, 400);
  EXPECT_EQ(log, (std::vector<std::string>{"pinch:began", "pinch:began", "pinch:ended"}));
}

TEST_F(GestureTwoFingerTest, RotationAroundAStillSecondFingerAddsUpToTheTurn) {
  auto gm = rotation();
  driver->down(0, 500, 400);
  driver->down(1, 400, 400);
  EXPECT_EQ(log, (std::vector<std::string>{"rotate:began"}));  // on the first event with two touches
  circle(0, 400, 400, 100, 0, std::numbers::pi / 2, 9);        // a quarter turn clockwise on the screen
  EXPECT_EQ(count("rotate:began"), 1u + 9u);                   // changes keep the state of the begin
  EXPECT_NEAR(totalRotation(), std::numbers::pi / 2, 1e-9);
  for (size_t i = 1; i < events.size(); ++i) {
    EXPECT_EQ(events[i].dx, 0);
    EXPECT_EQ(events[i].dy, 0);
    EXPECT_DOUBLE_EQ(events[i].localX, 200);  // the pivot, in the target's space
    EXPECT_DOUBLE_EQ(events[i].localY, 200);
  }
  // An update in which no finger moved calls nothing.
  size_t calls = log.size();
  driver->move(0, 400, 500);
  EXPECT_EQ(log.size(), calls);

  driver->up(1, 400, 400);
  EXPECT_EQ(log.back(), "rotate:ended");
  EXPECT_FALSE(gm->firstGesture()->r);
}

TEST_F(GestureTwoFingerTest, RotationMeasuredAtTheFirstTouchIsZeroWhenOnlyTheSecondMoves) {
  rotation();
  driver->down(0, 400, 400);
  driver->down(1, 500, 400);
  circle(1, 400, 400, 100, 0, std::numbers::pi / 2, 6);
  ASSERT_EQ(events.size(), 7u);
  for (size_t i = 1; i < events.size(); ++i) EXPECT_EQ(events[i].rotation, 0) << i;
}

TEST_F(GestureTwoFingerTest, RotationChangeIsTheShorterTurnWhereTheAngleWraps) {
  rotation();
  driver->down(0, 390, 300);  // straight above the still second finger, a little to the left
  driver->down(1, 400, 400);
  driver->move(0, 410, 300);  // crosses the line above the pivot
  ASSERT_EQ(events.size(), 2u);
  EXPECT_NEAR(events[1].rotation, 2 * std::atan(0.1), 1e-12);  // clockwise, not a whole turn back
}

TEST_F(GestureTwoFingerTest, RotationEndsOnAThirdTouchAndTwoTouchGesturesWaitWithOne) {
  rotation();
  driver->down(0, 300, 300);
  EXPECT_TRUE(log.empty());
  driver->down(1, 400, 400);
  driver->move(0, 310, 300);
  driver->down(2, 500, 500);
  EXPECT_EQ(log, (std::vector<std::string>{"rotate:began", "rotate:began", "rotate:ended"}));
}

}  // namespace
