// Tap, double tap, hold and tap-and-hold driven by scripted touches.

#include "engine/gesture/HoldGesture.h"
#include "engine/gesture/HoldGestureRecognizer.h"
#include "engine/gesture/PanGesture.h"
#include "engine/gesture/TapGesture.h"
#include "engine/gesture/TapHoldGestureRecognizer.h"
#include "engine/gesture/tests/GestureFixture.h"
#include "platform/runtime/Capabilities.h"

using namespace vornGesture;
using gesturetest::GestureFixture;
using platform::TouchPhase;
using platform::Value;

namespace {

// Drives the tap, double tap, hold and tap-and-hold recognizers with scripted touches and a clock
// that moves on only as the script says, so time and distance limits can be checked to the
// millisecond and pixel. Each test attaches gestures to the fixture's target, plays touches
// through driver and compares what the callbacks wrote into log. The probed and traced checks look
// at recognizer steps that no callback reports. Where one recognizer serves several touches, log
// is cleared between them, so those tests also show that it starts afresh after a failure.
class GestureTapTest : public GestureFixture {
 protected:
  // Sets only the recognized callback, so a double tap that fails leaves no entry in the log.
  std::shared_ptr<Gesture> doubleTap() {
    auto g = std::make_shared<Gesture>("doubleTap");
    g->onRecognized(record("double"));
    return g;
  }
};

// Tries both sides of the limit at each of the four edges: 80 pixels out still taps, 81 does not.
TEST_F(GestureTapTest, TapSurvivesAMoveUpTo80PixelsBeyondTheTargetAndFailsBeyond) {
  struct Case {
    double x, y;
    bool tap;
  };
  const Case cases[] = {
      {left + size + 80, 350, true}, {left + size + 81, 350, false}, {left - 80, 350, true},
      {left - 81, 350, false},       {350, top - 80, true},          {350, top - 81, false},
      {350, top + size + 80, true},  {350, top + size + 81, false},
  };
  // One recognizer serves all eight cases, so a failed case followed by a passing one also proves
  // that failure ends with its touch.
  attach(GestureVars().onTap(std::make_shared<TapGesture>(record("tap"))));
  for (const auto& c : cases) {
    log.clear();
    driver->down(0, 350, 350);
    driver->move(0, c.x, c.y);
    driver->move(0, 350, 350);  // back over the target: a tap that left stays failed
    driver->up(0, 350, 350);
    EXPECT_EQ(count("tap:recognized"), c.tap ? 1u : 0u) << c.x << "," << c.y;
  }
}

TEST_F(GestureTapTest, TapReportsPossibleOnEveryMoveUntilItLeavesTheArea) {
  // The same recorder serves as recognized and as possible callback, which puts both kinds of call
  // into one log in the order they happen.
  attach(GestureVars().onTap(std::make_shared<TapGesture>(record("tap"), record("tap"))));
  driver->down(0, 350, 350);
  driver->move(0, 360, 350);
  driver->move(0, 370, 350);
  // This move leaves the area and gives the single possible=false. The two moves after it and the
  // lift add nothing, even though the finger comes back over the target.
  driver->move(0, 600, 350);
  driver->move(0, 610, 350);
  driver->move(0, 350, 350);
  driver->up(0, 350, 350);
  EXPECT_EQ(log, (std::vector<std::string>{"tap:possible=true", "tap:possible=true", "tap:possible=true",
                                           "tap:possible=false"}));
  EXPECT_TRUE(probed("tap", Kind::Check, {TouchPhase::Began}));
  EXPECT_TRUE(probedAnswer("tap", false, true));

  // The next touch starts possible again.
  log.clear();
  driver->tap(350, 350);
  EXPECT_EQ(log, (std::vector<std::string>{"tap:possible=true", "tap:recognized"}));
  EXPECT_TRUE(probedAnswer("tap", true, false));
}

TEST_F(GestureTapTest, DiagnosticLinesAreWrittenOnlyInDebuggerBuilds) {
  attach(GestureVars().onTap(std::make_shared<TapGesture>(record("tap"))));
  driver->tap(350, 350);
  EXPECT_TRUE(probed("tap", Kind::Check, {TouchPhase::Began}));  // the probe sees every build
  // Has to be checked before the debugger touch below, which writes this very line.
  EXPECT_FALSE(traced("TapGestureRecognizer checkGesture began"));
  platform::Capabilities::setDebugger(true);
  driver->tap(350, 350);
  // The switch is static and outlives the test, so it goes back off before the checks, whatever
  // their outcome.
  platform::Capabilities::setDebugger(false);
  EXPECT_TRUE(traced("TapGestureRecognizer checkGesture began"));
  EXPECT_TRUE(traced("TapGestureRecognizer checkGesture end. validate:= true failed:= false"));
}

TEST_F(GestureTapTest, TapConfigurationSetsDistanceAndPointMode) {
  auto strict = std::make_shared<TapGesture>(record("tap"));
  // In point mode a move of a single pixel is enough to lose the tap; the still touch further down
  // is recognized.
  strict->setConfig("pointMode", true);
  attach(GestureVars().onTap(strict));
  driver->down(0, 350, 350);
  driver->move(0, 351, 350);
  driver->up(0, 351, 350);
  EXPECT_EQ(count("tap:recognized"), 0u);
  driver->tap(350, 350);
  EXPECT_EQ(count("tap:recognized"), 1u);

  auto near = std::make_shared<TapGesture>(record("near"));
  // The distance is given as text and still works as a number, while a null pointMode leaves
  // movement allowed.
  near->setConfig("max_dist", "5").setConfig("pointMode", nullptr);
  // This target spans 700 to 710, so with a distance of 5 the last good x is 710 + 5 = 715 and 716
  // fails.
  auto stage2 = std::make_shared<platform::Quad>(10, 10);
  stage2->setPosition(700, 700);
  stage->addChild(stage2);
  GestureManager::add(stage2, GestureVars().onTap(near));
  struct Case {
    double x;
    bool tap;
  };
  for (const Case& c : {Case{715, true}, Case{716, false}}) {
    log.clear();
    driver->down(1, 705, 705);
    driver->move(1, c.x, 705);
    driver->up(1, c.x, 705);
    EXPECT_EQ(count("near:recognized"), c.tap ? 1u : 0u) << c.x;
  }
}

TEST_F(GestureTapTest, DoubleTapNeedsTheSecondLiftWithin300MsAndBelow80Pixels) {
  struct Case {
    double wait;    // from the first lift to the second lift
    double offset;  // second lift point minus the first, in x and in y
    bool recognized;
  };
  // Both limits are exclusive: 299 ms with 79 pixels passes, while 80 pixels or 300 ms alone is
  // enough to fail.
  const Case cases[] = {{299, 79, true}, {299, 80, false}, {100, 0, true}, {300, 0, false}};
  for (const auto& c : cases) {
    log.clear();
    // Each case needs its own target, since a lift left over from a failed case could count as the
    // first lift of the next.
    freshTarget();
    attach(GestureVars().onDoubleTap(doubleTap()));
    driver->tap(310, 310, 20);
    // The second touch lasts 20 ms, so that much is taken off here to make the time between lifts
    // equal wait: 279 + 20 = 299 in the first case.
    advance(c.wait - 20);
    driver->down(0, 310, 310);
    advance(20);
    driver->move(0, 310 + c.offset, 310 + c.offset);
    driver->up(0, 310 + c.offset, 310 + c.offset);
    EXPECT_EQ(count("double:recognized"), c.recognized ? 1u : 0u) << c.wait << " " << c.offset;
  }
}

TEST_F(GestureTapTest, ALiftAfterTheDoubleTapTimeCountsAsANewFirstLift) {
  attach(GestureVars().onDoubleTap(doubleTap()));
  driver->tap(350, 350);
  // 400 ms is past the 300 ms limit, so the second tap cannot complete the first. It becomes a
  // first lift itself, and the third tap, about 100 ms later, completes it.
  advance(400);
  driver->tap(350, 350);
  EXPECT_TRUE(log.empty());
  advance(100);
  driver->tap(350, 350);
  EXPECT_EQ(log, (std::vector<std::string>{"double:recognized"}));
}

TEST_F(GestureTapTest, TapLinkedToADoubleTapWaitsForItsTimer) {
  auto tap = std::make_shared<TapGesture>(record("tap"));
  auto dbl = doubleTap();
  // Holds the tap back until the double tap has failed; without this link the tap would not wait
  // for the timer.
  tap->requireGestureRecognizerToFail(dbl);
  auto gm = attach(GestureVars().onTap(tap).onDoubleTap(dbl));

  // A single tap is reported when the double tap gives up, 300 ms after the lift.
  driver->tap(350, 350, 40);
  EXPECT_TRUE(log.empty());
  advance(299);
  EXPECT_TRUE(log.empty());
  advance(1);
  EXPECT_EQ(log, (std::vector<std::string>{"tap:recognized"}));

  // Two quick taps: the double tap, and never the tap.
  log.clear();
  driver->tap(350, 350, 40);
  // The lifts are 100 + 40 = 140 ms apart and 10 pixels off in x and y, well inside both limits.
  advance(100);
  driver->tap(360, 360, 40);
  // Runs far past the 300 ms timer, so a tap that was merely delayed would show up in the log.
  advance(1000);
  EXPECT_EQ(log, (std::vector<std::string>{"double:recognized"}));
  // The link shows on both recognizers, although it was requested on the tap alone.
  EXPECT_TRUE(gm->gestureNode("tap")->t->requiresGestureRecognizerToFail());
  EXPECT_TRUE(gm->gestureNode("doubleTap")->t->requiresGestureRecognizerToFail());
}

TEST_F(GestureTapTest, TwoQuickTapsTooFarApartReportNothingWhenLinked) {
  auto tap = std::make_shared<TapGesture>(record("tap"));
  auto dbl = doubleTap();
  tap->requireGestureRecognizerToFail(dbl);
  attach(GestureVars().onTap(tap).onDoubleTap(dbl));
  driver->tap(310, 310, 40);
  advance(100);
  driver->down(0, 310, 310);
  // The second lift lies 390 - 310 = 80 pixels from the first, just too far for a double tap
  // although it is early enough.
  driver->move(0, 390, 310);
  driver->up(0, 390, 310);
  advance(1000);
  EXPECT_TRUE(log.empty());
  // The held tap is released by the next double-tap timeout.
  driver->tap(350, 350, 40);
  advance(300);
  EXPECT_EQ(log, (std::vector<std::string>{"tap:recognized"}));
}

TEST_F(GestureTapTest, HoldIsRecognizedAfter1000MsOfStillness) {
  auto gm = attach(GestureVars().onHold(std::make_shared<HoldGesture>(record("hold"))));
  driver->down(0, 350, 350);
  // One millisecond short of the default threshold nothing may be reported; the next millisecond
  // completes it without any further touch event.
  advance(999);
  EXPECT_TRUE(log.empty());
  advance(1);
  EXPECT_EQ(log, (std::vector<std::string>{"hold:recognized"}));
  EXPECT_EQ(gm->firstGesture()->t->gestureType(), "hold");
  EXPECT_TRUE(gm->firstGesture()->r);
  driver->up(0, 350, 350);
  // Waiting past another full threshold after the lift shows that the hold is reported once per
  // touch.
  advance(2000);
  EXPECT_EQ(count("hold:recognized"), 1u);
}

TEST_F(GestureTapTest, HoldFailsOnAnyMoveAndTakesItsThresholdFromConfig) {
  auto hold = std::make_shared<HoldGesture>(record("hold"));
  hold->setConfig("timeThreshold", "250");
  attach(GestureVars().onHold(hold));
  driver->down(0, 350, 350);
  advance(200);
  // One pixel of movement before the 250 ms are up fails the hold for the rest of this touch,
  // however long the finger then rests.
  driver->move(0, 351, 350);
  advance(2000);
  EXPECT_TRUE(log.empty());
  driver->up(0, 351, 350);
  // A new touch starts a new wait, and the threshold given as text is met after exactly 250 ms.
  driver->down(0, 350, 350);
  advance(250);
  EXPECT_EQ(log, (std::vector<std::string>{"hold:recognized"}));
}

TEST_F(GestureTapTest, TheLiftAfterAHoldReachesNoRecognizer) {
  attach(GestureVars()
             .onTap(std::make_shared<TapGesture>(record("tap")))
             .onHold(std::make_shared<HoldGesture>(record("hold"))));
  driver->down(0, 350, 350);
  advance(1000);
  // The finger never moved, so this lift would otherwise qualify as a tap; the hold has already
  // claimed the touch.
  driver->up(0, 350, 350);
  EXPECT_EQ(log, (std::vector<std::string>{"hold:recognized"}));
  // The claim ends with that touch: the next one taps normally.
  driver->tap(350, 350);
  EXPECT_EQ(log, (std::vector<std::string>{"hold:recognized", "tap:recognized"}));
}

TEST_F(GestureTapTest, HoldIsNotReportedWhileAPanOfTheSameManagerRuns) {
  // The pan's middle callback is null, so the log shows just its begin and its end.
  attach(GestureVars()
             .onHold(std::make_shared<HoldGesture>(record("hold")))
             .onPan(std::make_shared<PanGesture>(record("pan"), nullptr, record("pan"))));
  driver->down(0, 350, 350);
  advance(100);
  driver->move(0, 370, 350);
  // Twice the hold threshold passes with the finger resting, yet the running pan keeps the hold
  // silent.
  advance(2000);
  driver->up(0, 370, 350);
  EXPECT_EQ(log, (std::vector<std::string>{"pan:began", "pan:ended"}));
}

TEST_F(GestureTapTest, TimeThresholdsAreReadAsNumbersAndBadOnesKeepTheDefault) {
  struct Case {
    Value value;
    double hold, tapHold;
  };
  // Zero is a valid threshold and is kept. Text that is no number, a negative number and null fall
  // back to 1000 ms for hold and 450 ms for tap-and-hold.
  const Case cases[] = {
      {Value("250"), 250, 250},    {Value(0), 0, 0}, {Value("soon"), 1000, 450}, {Value(-5), 1000, 450},
      {Value(nullptr), 1000, 450},
  };
  for (const auto& c : cases) {
    auto hold = std::make_shared<HoldGesture>(nullptr);
    hold->setConfig("timeThreshold", c.value);
    auto th = std::make_shared<Gesture>("taphold");
    // The distance is cut to a whole number, 12.7 to 12, and a pointMode of 1 counts as true.
    th->setConfig("timeThreshold", c.value).setConfig("max_dist", 12.7).setConfig("pointMode", 1);
    auto gm = attach(GestureVars().onHold(hold).onTapHold(th));
    auto* h = dynamic_cast<HoldGestureRecognizer*>(gm->gestureNode("hold")->t.get());
    auto* t = dynamic_cast<TapHoldGestureRecognizer*>(gm->gestureNode("taphold")->t.get());
    // Stops the test here if either cast gave null, before the pointers are used.
    ASSERT_TRUE(h && t);
    EXPECT_EQ(h->timeThreshold(), c.hold) << c.value.toString();
    EXPECT_EQ(t->timeThreshold(), c.tapHold) << c.value.toString();
    EXPECT_EQ(t->maxDragDist(), 12u);
    EXPECT_TRUE(t->pointMode());
  }
}

TEST_F(GestureTapTest, TapHoldReportsPossibleAtTheStartAndOnEveryTickFrom450Ms) {
  auto th = std::make_shared<Gesture>("taphold");
  th->onPossible(record("th")).onRecognized(record("th"));
  attach(GestureVars().onTapHold(th));

  driver->down(0, 350, 350);
  advance(100);
  // A lift after 100 ms is already recognized: tap-and-hold does not require its 450 ms to pass
  // first.
  driver->up(0, 350, 350);
  EXPECT_EQ(log, (std::vector<std::string>{"th:possible=true", "th:recognized"}));

  log.clear();
  driver->down(0, 350, 350);
  advance(450);
  // Reaching 450 ms adds no call by itself; the one entry is from the touch going down.
  EXPECT_EQ(log.size(), 1u);
  advance(550);  // ticks every 16.67 ms after the first 450 ms
  // 32 ticks take about 533 ms and a 33rd would need 550.11 ms, so 550 ms hold 32, plus the call
  // at the start.
  EXPECT_EQ(count("th:possible=true"), 1u + 32u);
  driver->up(0, 350, 350);
  EXPECT_EQ(log.back(), "th:recognized");
  size_t calls = log.size();
  // The lift must stop the ticks; if they went on, these 500 ms would add about 30 calls.
  advance(500);
  EXPECT_EQ(log.size(), calls);
  EXPECT_TRUE(probed("taphold", Kind::Check, {TouchPhase::Began}));
}

TEST_F(GestureTapTest, TapHoldEndsWhenTheTouchLeavesItsSmallArea) {
  auto th = std::make_shared<Gesture>("taphold");
  th->onPossible(record("th")).onRecognized(record("th"));
  attach(GestureVars().onTapHold(th));
  driver->down(0, 395, 350);
  // 8 pixels past the right edge is still inside and reports nothing new; 9 pixels is outside and
  // ends the gesture.
  driver->move(0, left + size + 8, 350);
  EXPECT_TRUE(probed("taphold", Kind::InsideDragArea, {TouchPhase::Moved}));
  driver->move(0, left + size + 9, 350);
  EXPECT_TRUE(probed("taphold", Kind::OutsideDragArea, {TouchPhase::Moved}));
  // Goes well past the 450 ms at which ticks would begin, so the log also proves that leaving the
  // area stopped them and that the later lift is not recognized.
  advance(1000);
  driver->up(0, left + size + 9, 350);
  EXPECT_EQ(log, (std::vector<std::string>{"th:possible=true", "th:possible=false"}));
}

}  // namespace
