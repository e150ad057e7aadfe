/*
 * Checks curves, tweens and jugglers together. The curve tests look names up in the shared table,
 * the tween tests step a tween or a loopless juggler by hand in seconds, and the main juggler
 * tests advance the run loop in milliseconds. Exact comparisons are used where a tween must land
 * on its end value, tolerances where the curve's arithmetic shows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "platform/core/Object.h"
#include "platform/core/RunLoop.h"
#include "platform/core/tests/TestWorld.h"
#include "platform/tween/Juggler.h"
#include "platform/tween/Transitions.h"
#include "platform/tween/Tween.h"

using namespace platform;

namespace {
class Box : public Object {
  PLATFORM_OBJECT(Box)
 public:
  double x = 0;
  double y = 0;
  double alpha = 1;
};
}  // namespace

// Registers the fields by name, which is what lets a tween read and set them through the Object
// property calls.
const ClassInfo& Box::staticClassInfo() {
  static const ClassInfo info = ClassBuilder<Box>("Box", &Object::staticClassInfo())
                                    .field("x", &Box::x)
                                    .field("y", &Box::y)
                                    .field("alpha", &Box::alpha)
                                    .build();
  return info;
}

TEST(Transitions, EveryCurveStartsAtZeroAndEndsAtOne) {
  const char* names[] = {"linear",          "easeIn",           "easeOut",          "easeInOut",
                         "easeOutIn",       "easeInBack",       "easeOutBack",      "easeInOutBack",
                         "easeOutInBack",   "easeInElastic",    "easeOutElastic",   "easeInOutElastic",
                         "easeOutInElastic", "easeInBounce",    "easeOutBounce",    "easeInOutBounce",
                         "easeOutInBounce"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    Transition f = Transitions::get(name);
    ASSERT_TRUE(f);
    EXPECT_NEAR(f(0.0), 0.0, 1e-9);
    EXPECT_NEAR(f(1.0), 1.0, 1e-9);
  }
  // An unknown name yields an empty function, which tests as false, rather than an exception; only
  // a tween built from such a name throws.
  EXPECT_FALSE(Transitions::get("backOut"));
  EXPECT_FALSE(Transitions::has(""));
}

// Expected values are worked out by hand from the formulas, such as 0.5 cubed = 0.125 for easeIn
// and 1 - 0.125 = 0.875 for easeOut.
TEST(Transitions, CurveShapes) {
  struct Case {
    const char* name;
    double ratio;
    double expected;
  } cases[] = {
      {"linear", 0.25, 0.25},
      {"easeIn", 0.5, 0.125},
      {"easeOut", 0.5, 0.875},
      {"easeInOut", 0.25, 0.0625},
      {"easeInOut", 0.75, 0.9375},
      // Back-out with overshoot 1.70158: past 1 on the way, at rest at the end.
      {"easeOutBack", 0.5, 0.25 * (2.70158 * -0.5 + 1.70158) + 1.0},
      {"easeInBack", 0.5, 0.25 * (2.70158 * 0.5 - 1.70158)},
      {"easeOutBounce", 0.5, 7.5625 * std::pow(0.5 - 1.5 / 2.75, 2) + 0.75},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.ratio));
    EXPECT_NEAR(Transitions::get(c.name)(c.ratio), c.expected, 1e-3);
  }
  // The back-out curve overshoots its end before settling.
  double peak = 0;
  // The highest point lies near a ratio of 0.58, where the curve reaches about 1.1, so steps of
  // 0.01 come close enough to find it.
  for (int i = 0; i <= 100; ++i) peak = std::max(peak, Transitions::easeOutBack(i / 100.0));
  EXPECT_NEAR(peak, 1.1, 0.01);
}

class TweenTest : public platform::test::TestWorld {
 protected:
  // The base set-up runs first, then the frame rate is fixed so that loop-driven tests step in
  // frames of about 16.7 ms.
  void SetUp() override {
    TestWorld::SetUp();
    RunLoop::main().setFrameRate(60);
  }
};

TEST_F(TweenTest, MovesPropertiesFromTheirStartAlongTheCurve) {
  auto box = std::make_shared<Box>();
  box->x = 10;
  Tween tween(box, 1.0, Transitions::EASE_IN);
  int updates = 0, completions = 0;
  tween.animate("x", 110).animate("alpha", 0).onUpdate([&] { ++updates; }).onComplete([&] { ++completions; });
  box->x = 20;  // the start is read when the tween starts, not when it is made
  tween.advanceTime(0.5);
  // easeIn(0.5) is 0.125 and the distance is 110 - 20 = 90, so x stands at 31.25.
  EXPECT_NEAR(box->x, 20 + 90 * 0.125, 1e-9);
  EXPECT_NEAR(box->alpha, 1 - 0.125, 1e-9);
  EXPECT_FALSE(tween.isComplete());
  tween.advanceTime(0.75);  // past the end: lands exactly on it
  EXPECT_EQ(box->x, 110);
  EXPECT_EQ(box->alpha, 0);
  EXPECT_TRUE(tween.isComplete());
  EXPECT_FALSE(tween.isCancelled());
  // A finished tween ignores further time, so the counts below stay at two updates and one
  // completion.
  tween.advanceTime(1);
  EXPECT_EQ(updates, 2);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, DelayAndZeroDuration) {
  auto box = std::make_shared<Box>();
  Tween delayed(box, 1.0);
  delayed.animate("y", 100).setDelay(0.5);
  // Half of the delay is used and the start values are not read yet.
  delayed.advanceTime(0.25);
  EXPECT_EQ(box->y, 0);
  delayed.advanceTime(0.75);  // 0.25 s of delay left, then half the run
  EXPECT_NEAR(box->y, 50, 1e-9);

  Tween instant(box, 0);
  bool done = false;
  instant.animate("x", 7).onComplete([&] { done = true; });
  // A zero-length tween counts as being at ratio 1 on its first advance, so even a step of 0
  // finishes it.
  instant.advanceTime(0);
  EXPECT_EQ(box->x, 7);
  EXPECT_TRUE(done);
}

TEST_F(TweenTest, UnknownTransitionIsRefused) {
  auto box = std::make_shared<Box>();
  EXPECT_THROW(Tween(box, 1, "wobble"), std::invalid_argument);
}

TEST_F(TweenTest, GoneOrRefusingTargetEndsQuietly) {
  auto box = std::make_shared<Box>();
  Tween orphan(box, 1.0);
  bool completed = false;
  orphan.animate("x", 100).onComplete([&] { completed = true; });
  orphan.advanceTime(0.5);
  // Drops the last strong reference, since the tween holds its target weakly; the next advance
  // finds it gone and cancels.
  box.reset();
  orphan.advanceTime(0.1);
  EXPECT_TRUE(orphan.isComplete());
  EXPECT_TRUE(orphan.isCancelled());
  EXPECT_FALSE(completed);

  auto other = std::make_shared<Box>();
  Tween refused(other, 1.0);
  refused.animate("x", 10).animate("noSuchProperty", 5).onComplete([&] { completed = true; });
  // The step covers the whole duration, yet the refused property cancels the tween before the
  // completion branch is reached.
  refused.advanceTime(1.0);
  EXPECT_TRUE(refused.isCancelled());
  EXPECT_FALSE(completed);

  // A null target marks the tween done and cancelled in the constructor, so the advance has
  // nothing to do.
  Tween none(nullptr, 1.0);
  none.advanceTime(1.0);
  EXPECT_TRUE(none.isCancelled());
}

TEST_F(TweenTest, MainJugglerRunsOnTheRunLoopFrames) {
  auto box = std::make_shared<Box>();
  box->y = 1000;
  bool done = false;
  auto tween = Juggler::main().tween(box, 0.6, Value::map({{"y", 400}}), Transitions::EASE_OUT_BACK);
  tween->onComplete([&] { done = true; });
  EXPECT_TRUE(Juggler::main().containsTweens(box.get()));
  // 300 of 600 ms is a ratio of 0.5, where the curve is already at about 1.088, so y is near 347
  // and below its end of 400.
  RunLoop::main().advance(300);
  // Half way along the back-out curve.
  EXPECT_NEAR(box->y, 1000 - 600 * Transitions::easeOutBack(0.5), 1e-6);
  double lowest = box->y;
  // Twenty frames are about 333 ms, more than the 300 ms left, so the tween finishes inside the
  // loop.
  for (int i = 0; i < 20; ++i) {
    RunLoop::main().advance(1000.0 / 60);
    lowest = std::min(lowest, box->y);
  }
  EXPECT_LT(lowest, 400);  // overshoots the end...
  EXPECT_EQ(box->y, 400);  // ...and comes to rest on it
  EXPECT_TRUE(done);
  EXPECT_EQ(Juggler::main().size(), 0u);
  EXPECT_FALSE(Juggler::main().containsTweens(box.get()));
}

TEST_F(TweenTest, RemovingTweensOfATargetStopsThemWhereTheyStand) {
  auto a = std::make_shared<Box>();
  auto b = std::make_shared<Box>();
  Juggler juggler;  // advanced by hand
  bool aDone = false;
  // The callback can be set after the tween is added because this juggler moves only when
  // advanceTime is called.
  juggler.tween(a, 1, Value::map({{"x", 100}}), "linear")->onComplete([&] { aDone = true; });
  // The text member is skipped when the tween is made; as a track it could have been refused and
  // cancelled the whole tween.
  juggler.tween(b, 1, Value::map({{"x", 100}, {"name", "ignored"}}), "linear");
  juggler.advanceTime(0.5);
  juggler.removeTweens(a.get());
  juggler.advanceTime(0.5);
  // Half of the way to 100 on a linear curve, kept because removal does not move the value on or
  // back.
  EXPECT_EQ(a->x, 50);
  EXPECT_FALSE(aDone);
  EXPECT_EQ(b->x, 100);
  EXPECT_EQ(juggler.size(), 0u);
}

TEST_F(TweenTest, TweensAddedFromACallbackWaitForTheNextAdvance) {
  auto box = std::make_shared<Box>();
  Juggler juggler;
  auto first = std::make_shared<Tween>(box, 0.5);
  // Runs inside the juggler's advance, which took its count before the loop, so the second tween
  // is stored but not stepped in that pass.
  first->animate("x", 10).onComplete([&] {
    auto second = std::make_shared<Tween>(box, 0.5);
    second->animate("y", 10);
    juggler.add(second);
  });
  juggler.add(first);
  juggler.advanceTime(0.5);
  EXPECT_EQ(box->x, 10);
  EXPECT_EQ(box->y, 0);
  // The finished first tween has been erased and only the second one is left.
  EXPECT_EQ(juggler.size(), 1u);
  juggler.advanceTime(0.5);
  EXPECT_EQ(box->y, 10);
}

TEST_F(TweenTest, MainJugglerSurvivesALoopReset) {
  auto box = std::make_shared<Box>();
  Juggler::main().tween(box, 1, Value::map({{"x", 100}}), "linear");
  RunLoop::main().reset();  // drops the juggler's frame handler
  RunLoop::main().useManualClock();
  // Adding this tween registers the frame handler anew, which also gets the first tween moving
  // again.
  Juggler::main().tween(box, 1, Value::map({{"y", 100}}), "linear");
  // 1100 ms is longer than either one-second tween, so both land on their end values.
  RunLoop::main().advance(1100);
  EXPECT_EQ(box->y, 100);
  EXPECT_EQ(box->x, 100);
}
