// The manager: its list of recognizers, the competition rules, the registry,
// and how long managers, recognizers and timers live.

#include <cmath>
#include <stdexcept>

#include "engine/gesture/GestureRecognizerPlugin.h"
#include "engine/gesture/HoldGesture.h"
#include "engine/gesture/PanGesture.h"
#include "engine/gesture/SwipeGesture.h"
#include "engine/gesture/TapGesture.h"
#include "engine/gesture/tests/GestureFixture.h"

using namespace vornGesture;
using gesturetest::GestureFixture;
using platform::Value;

namespace {

// A recognizer of type "pinch" that records the touch counts it is checked with.
class ProbeRecognizer : public GestureRecognizerPlugin {
 public:
  // The final 2 makes this a two-touch recognizer, which the touch count test relies on.
  ProbeRecognizer() : GestureRecognizerPlugin("pinch", 0, false, false, 2) {}
  // Answers false so that the probe is never recognized and does not end the walk for the
  // recognizers behind it.
  bool checkGesture(const TouchList& ts) override {
    checks().push_back(ts.size());
    return false;
  }
  // Shared by all instances, because the manager creates the recognizers itself and the tests hold
  // none to ask. The list lives as long as the program, so SetUp has to clear it.
  static std::vector<size_t>& checks() {
    static std::vector<size_t> list;
    return list;
  }
};

// Same behaviour under another class, so that a cast can tell which of two classes registered for
// "pinch" was built.
class OtherProbe : public ProbeRecognizer {};

class GestureManagerTest : public GestureFixture {
 protected:
  void SetUp() override {
    GestureFixture::SetUp();
    // A copy of the shared registry. Tests that call activate change it for the whole process, and
    // TearDown puts this copy back so the probes do not leak into later tests.
    savedRegistry = GestureManager::gesturePlugins();
    ProbeRecognizer::checks().clear();
  }
  void TearDown() override {
    GestureManager::gesturePlugins() = savedRegistry;
    GestureFixture::TearDown();
  }
  size_t tapChecks() const { return probes("tap", Kind::Check); }

  GestureManager::Registry savedRegistry;
};

TEST_F(GestureManagerTest, ABuilderWithOnlyOnTouchMakesNoRecognizerButHearsEveryEvent) {
  std::vector<std::string> phases;
  auto gm = attach(GestureVars().onTouch([&](const std::vector<platform::TouchRef>& touches) {
    std::string s;
    for (const auto& t : touches) s += t->phaseName();
    phases.push_back(s);
  }));
  EXPECT_EQ(gm->firstGesture(), nullptr);
  // Before the first event there is no touch to return, so getTouch throws, and the start position
  // is NaN.
  EXPECT_THROW(gm->getTouch(), std::logic_error);
  EXPECT_TRUE(std::isnan(gm->startGlobalX));
  driver->down(0, 310, 320);
  driver->move(0, 330, 340);
  driver->up(0, 330, 340);
  EXPECT_EQ(phases, (std::vector<std::string>{"began", "moved", "ended"}));
  // The start position belongs to the press at (310, 320); the move to (330, 340) must not shift
  // it.
  EXPECT_EQ(gm->startGlobalX, 310);
  EXPECT_EQ(gm->startGlobalY, 320);
  ASSERT_NE(gm->getTouch(), nullptr);
  // The last touch stays readable after the lift.
  EXPECT_EQ(gm->getTouch()->phase(), platform::TouchPhase::Ended);
  EXPECT_EQ(gm->getTouches().size(), 1u);
  EXPECT_EQ(gm->vars().get("onTouch").isFunction(), true);
}

// Recognizers compete only within their own manager, so one tap is recognized by both managers
// here.
TEST_F(GestureManagerTest, EachAddMakesAManagerOfItsOwnAndRemoveAllOnlyForgetsThem) {
  auto first = attach(GestureVars().onTap(std::make_shared<TapGesture>(record("first"))));
  auto second = attach(GestureVars().onTap(std::make_shared<TapGesture>(record("second"))));
  EXPECT_EQ(GestureManager::managersOf(target.get()),
            (std::vector<std::shared_ptr<GestureManager>>{first, second}));
  driver->tap(350, 350);
  EXPECT_EQ(log, (std::vector<std::string>{"first:recognized", "second:recognized"}));

  GestureManager::removeAll(target.get());
  EXPECT_TRUE(GestureManager::managersOf(target.get()).empty());
  driver->tap(350, 350);
  // The two managers are no longer listed for the target but still hear its touches: 2 lines from
  // the first tap and 2 from the second.
  EXPECT_EQ(log.size(), 4u);
}

TEST_F(GestureManagerTest, TheListRunsInReverseMapOrderAndAddAndRemoveEditIt) {
  auto gm = attach(GestureVars()
                       .onTap(std::make_shared<TapGesture>(record("tap")))
                       .onSwipe(std::make_shared<SwipeGesture>(record("swipe"))));
  ASSERT_NE(gm->firstGesture(), nullptr);
  EXPECT_EQ(gm->firstGesture()->t->gestureType(), "swipe");
  EXPECT_EQ(gm->firstGesture()->_next->t->gestureType(), "tap");
  EXPECT_EQ(gm->firstGesture()->p0, "executeGesturRecognizedCallback");

  // add with replaceExist changes nothing; without, the new node leads and takes over the type.
  Value more = GestureVars().onTap(std::make_shared<TapGesture>(record("tap2"))).vars();
  gm->add(more, true);
  EXPECT_EQ(gm->firstGesture()->t->gestureType(), "swipe");
  // The list is now the new tap, the swipe, then the old tap.
  gm->add(more);
  EXPECT_EQ(gm->firstGesture()->t->gestureType(), "tap");
  EXPECT_EQ(gm->gestureNode("tap"), gm->firstGesture());
  EXPECT_FALSE(gm->vars().has("tap2"));
  driver->tap(350, 350);
  EXPECT_EQ(log, (std::vector<std::string>{"tap2:recognized"}));  // the first recognition ends the walk

  EXPECT_FALSE(gm->remove("hold"));
  // One call takes out both tap nodes: afterwards the swipe leads and nothing follows it.
  EXPECT_TRUE(gm->remove("tap"));
  EXPECT_EQ(gm->firstGesture()->t->gestureType(), "swipe");
  EXPECT_EQ(gm->firstGesture()->_next, nullptr);
  EXPECT_NE(gm->gestureNode("tap"), nullptr);  // the registered node stays
  driver->tap(350, 350);
  EXPECT_EQ(log.size(), 1u);
}

// Each of these descriptions is refused while the manager is being built: a required gesture that
// is not in the same map, a filter that is not a function, and a gesture key holding a number.
TEST_F(GestureManagerTest, ConstructionFailsOnAMissingRequirementOrABadFilter) {
  auto tap = std::make_shared<TapGesture>(record("tap"));
  tap->requireGestureRecognizerToFail(std::make_shared<Gesture>("doubleTap"));
  EXPECT_THROW(attach(GestureVars().onTap(tap)), std::invalid_argument);

  auto filtered = std::make_shared<TapGesture>(record("tap"));
  filtered->setConfig("shouldReceiveTouch", "yes");
  EXPECT_THROW(attach(GestureVars().onTap(filtered)), std::invalid_argument);

  EXPECT_THROW(attach(GestureVars().prop("tap", 5)), std::invalid_argument);
  // Keys that name no type make no recognizer.
  auto gm = attach(GestureVars().prop("nothing", 1).onTrigger(true).dispatchEvent(true));
  EXPECT_EQ(gm->firstGesture(), nullptr);
}

// The filter belongs to the swipe alone, yet the tap goes silent too. The swipe was added last and
// so comes first in the list, where its refusal ends the walk.
TEST_F(GestureManagerTest, AFilterAnsweringFalseStopsEveryRecognizerOfTheManager) {
  bool receive = false;
  auto swipe = std::make_shared<SwipeGesture>(record("swipe"));
  swipe->gestureRecognizerShouldReceiveTouch([&] { return receive; });
  attach(GestureVars().onTap(std::make_shared<TapGesture>(record("tap"))).onSwipe(swipe));
  driver->tap(350, 350);
  EXPECT_TRUE(log.empty());
  // The filter captured this variable by reference, so the new answer applies without building
  // another manager.
  receive = true;
  driver->tap(350, 350);
  EXPECT_EQ(log, (std::vector<std::string>{"tap:recognized"}));
}

TEST_F(GestureManagerTest, RecognizersRunOnlyWithTheirTouchCount) {
  // Has to come before attach, which builds its recognizers from the registered classes.
  GestureRecognizerPlugin::activate({GestureRecognizerPlugin::classOf<ProbeRecognizer>()});
  attach(GestureVars()
             .onTap(std::make_shared<TapGesture>(record("tap")))
             .onPinch(std::make_shared<Gesture>("pinch")));
  // A two-touch recognizer is checked with one touch down; a one-touch
  // recognizer is not checked while two are down.
  driver->down(0, 320, 320);
  EXPECT_EQ(ProbeRecognizer::checks(), (std::vector<size_t>{1}));
  EXPECT_EQ(tapChecks(), 1u);
  driver->down(1, 380, 380);
  driver->move(1, 370, 370);
  // The second press and the move each add a check with two touches, while the tap's count stays
  // at the one from the first press.
  EXPECT_EQ(ProbeRecognizer::checks(), (std::vector<size_t>{1, 2, 2}));
  EXPECT_EQ(tapChecks(), 1u);
}

TEST_F(GestureManagerTest, ActivateRegistersTheFrontmostClassOfAType) {
  // Both classes serve the type "pinch"; the one named first in the list must win.
  GestureRecognizerPlugin::activate(
      {GestureRecognizerPlugin::classOf<OtherProbe>(), GestureRecognizerPlugin::classOf<ProbeRecognizer>()});
  auto gm = attach(GestureVars().onPinch(std::make_shared<Gesture>("pinch")));
  EXPECT_NE(dynamic_cast<OtherProbe*>(gm->firstGesture()->t.get()), nullptr);
  EXPECT_THROW(GestureRecognizerPlugin::activate({nullptr}), std::invalid_argument);
}

// The flick is a 20 pixel step that satisfies both the tap and the swipe, so the order of the list
// decides. The tap was added last and is asked first.
TEST_F(GestureManagerTest, ADescriptionWithoutCallbacksStillTakesPartInTheCompetition) {
  auto flick = [&] {
    driver->down(0, 350, 350);
    advance(20);
    driver->move(0, 370, 350);
    driver->up(0, 370, 350);
  };
  auto gm = attach(GestureVars()
                       .onSwipe(std::make_shared<SwipeGesture>(record("swipe")))
                       .onTap(std::make_shared<Gesture>("tap")));
  flick();
  EXPECT_TRUE(log.empty());  // the silent tap ended the walk before the swipe
  gm->remove("tap");
  flick();
  EXPECT_EQ(log, (std::vector<std::string>{"swipe:recognized"}));
}

// Calls the entry point for state changes directly, without touches. A type with no node throws,
// false reports nothing, and true runs the recognized callback and leaves the node's r flag set.
TEST_F(GestureManagerTest, StateChangesFromTimersNeedARegisteredType) {
  auto gm = attach(GestureVars().onHold(std::make_shared<HoldGesture>(record("hold"))));
  EXPECT_THROW(gm->gestureRecognizerStateChange("pan", true), std::logic_error);
  gm->gestureRecognizerStateChange("hold", false);
  EXPECT_TRUE(log.empty());
  gm->gestureRecognizerStateChange("hold", true);
  EXPECT_EQ(log, (std::vector<std::string>{"hold:recognized"}));
  EXPECT_TRUE(gm->firstGesture()->r);
}

TEST_F(GestureManagerTest, SimultaneousRecognitionCanBeSwitchedBetweenEvents) {
  auto gm = attach(GestureVars()
                       .onSwipe(std::make_shared<SwipeGesture>(record("swipe")))
                       .onTap(std::make_shared<TapGesture>(record("tap"))));
  // Switched after the manager was built. The flick then reports both gestures in list order, the
  // tap first, where otherwise the first recognition would end the walk.
  gm->setAllowSimultaneous(true);
  EXPECT_TRUE(gm->allowSimultaneous());
  driver->down(0, 350, 350);
  advance(20);
  driver->move(0, 370, 350);
  driver->up(0, 370, 350);
  EXPECT_EQ(log, (std::vector<std::string>{"tap:recognized", "swipe:recognized"}));
}

TEST_F(GestureManagerTest, NodesNameWhereTheyStandInTheCompetition) {
  auto tap = std::make_shared<TapGesture>(record("tap"));
  auto dbl = std::make_shared<Gesture>("doubleTap");
  dbl->onRecognized(record("double"));
  tap->requireGestureRecognizerToFail(dbl);
  auto gm = attach(GestureVars().onTap(tap).onDoubleTap(dbl));
  PropGesture* tapNode = gm->gestureNode("tap");
  PropGesture* dblNode = gm->gestureNode("doubleTap");
  // The requirement links the two nodes in both directions: the tap knows whom it awaits, and the
  // double tap knows whom to release.
  EXPECT_EQ(tapNode->awaitedNode(), dblNode);
  EXPECT_EQ(dblNode->waitingNode(), tapNode);
  EXPECT_EQ(tapNode->state(), PropGesture::State::Possible);
  driver->tap(350, 350);
  EXPECT_EQ(tapNode->state(), PropGesture::State::Held);  // waits for the double tap to fail
  EXPECT_STREQ(PropGesture::stateName(tapNode->state()), "held");
  EXPECT_TRUE(log.empty());
  // The clock is manual, so the double tap's wait runs out only through this call.
  advance(300);  // the double tap fails and releases the tap
  EXPECT_EQ(log, (std::vector<std::string>{"tap:recognized"}));
  EXPECT_EQ(tapNode->state(), PropGesture::State::Possible);
  EXPECT_EQ(dblNode->state(), PropGesture::State::Possible);
}

// Lifetime: nothing outlives the display object.

TEST_F(GestureManagerTest, DisposingTheTargetEndsItsManagersAndTimers) {
  // Only a weak pointer is kept, so the manager still being alive after the press shows that the
  // target side owns it, and its expiry after dispose shows that nothing else does, the hold's
  // running timer included.
  std::weak_ptr<GestureManager> weak =
      attach(GestureVars().onHold(std::make_shared<HoldGesture>(record("hold"))));
  driver->down(0, 350, 350);
  EXPECT_FALSE(weak.expired());
  target->dispose();
  EXPECT_TRUE(weak.expired());
  advance(2000);
  EXPECT_TRUE(log.empty());
}

// Here the caller's shared pointers keep both managers alive past the dispose, so silence has to
// come from the recognizers noticing that their target is gone.
TEST_F(GestureManagerTest, AManagerKeptByItsCallerReportsNothingAfterItsTargetIsDisposed) {
  auto hold = attach(GestureVars().onHold(std::make_shared<HoldGesture>(record("hold"))));
  auto th = std::make_shared<Gesture>("taphold");
  th->onPossible(record("th"));
  auto tapHold = attach(GestureVars().onTapHold(th));
  driver->down(0, 350, 350);
  // 600 ms is past the 450 ms threshold, so the repeating timer is already running when the target
  // is disposed.
  advance(600);  // the tap-and-hold ticks
  target->dispose();
  // Drops the reports from before the dispose; only later ones would be wrong.
  log.clear();
  advance(2000);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(hold->target(), target);
}

// Here the target is released without dispose. Its own weak pointer expiring shows that neither
// the manager nor a pending timer holds a strong reference to it.
TEST_F(GestureManagerTest, DroppingTheTargetReleasesItsManagers) {
  std::weak_ptr<GestureManager> weak =
      attach(GestureVars().onHold(std::make_shared<HoldGesture>(record("hold"))));
  driver->down(0, 350, 350);
  target->removeFromParent();
  std::weak_ptr<platform::Quad> gone = target;
  target.reset();
  EXPECT_TRUE(gone.expired());
  EXPECT_TRUE(weak.expired());
  advance(2000);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(GestureManager::managersOf(nullptr).empty());
}

TEST_F(GestureManagerTest, LeavingTheStageDropsTheTouchInProgressAndItsTimers) {
  auto tap = std::make_shared<TapGesture>(record("tap"));
  auto dbl = std::make_shared<Gesture>("doubleTap");
  dbl->onRecognized(record("double"));
  tap->requireGestureRecognizerToFail(dbl);
  attach(GestureVars()
             .onTap(tap)
             .onDoubleTap(dbl)
             .onHold(std::make_shared<HoldGesture>(record("hold")))
             .onPan(std::make_shared<PanGesture>(record("pan"), record("pan"), record("pan"))));
  // A first tap waits for the double tap's timer; a second press waits for the hold.
  driver->tap(350, 350);
  driver->down(0, 350, 350);
  // At this point a held tap, the double tap's timer and the hold's timer are all pending; leaving
  // the stage must drop the three of them.
  target->removeFromParent();
  advance(2000);
  driver->move(0, 390, 350);  // heard while off the stage: ignored
  stage->addChild(target);
  // This is 45 pixels from the press, enough to begin a pan, so the empty log shows that the old
  // touch stays dropped even after the return to the stage.
  driver->move(0, 395, 350);
  driver->up(0, 395, 350);
  EXPECT_TRUE(log.empty());

  // Back on the stage it works as before.
  driver->down(0, 350, 350);
  advance(1000);
  driver->up(0, 350, 350);
  EXPECT_EQ(log, (std::vector<std::string>{"hold:recognized"}));
}

}  // namespace
