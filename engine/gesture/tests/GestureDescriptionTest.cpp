/*
 * Checks the descriptions a gesture is configured with, using no stage, touches or recognizers.
 * Gesture objects are filled through fluent calls, by field name or by the preset classes, and
 * GestureVars then collects them in an ordered map. Each test builds its own objects, so the tests
 * share no state. Most callbacks are empty, because the question is usually only whether a field
 * holds a function.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>

#include "engine/gesture/Gesture.h"
#include "engine/gesture/GestureVars.h"
#include "engine/gesture/HoldGesture.h"
#include "engine/gesture/HoverGesture.h"
#include "engine/gesture/PanGesture.h"
#include "engine/gesture/RotationGesture.h"
#include "engine/gesture/SwipeGesture.h"
#include "engine/gesture/TapGesture.h"
#include "engine/gesture/VornGestureEvent.h"

using namespace vornGesture;
using platform::Value;

namespace {

// Empty but a real function, so the field it is stored in answers isFunction. A nullptr callback
// leaves the field unset instead.
GestureCallback noop() {
  return [](VornGestureEvent&) {};
}

TEST(GestureDescriptionTest, FluentOperationsFillTheFieldsAndReturnTheDescription) {
  auto other = std::make_shared<Gesture>("doubleTap");
  auto g = std::make_shared<Gesture>("tap");
  Gesture& same = g->onRecognized(noop())
                      .onPossible(noop())
                      .onFailed(noop())
                      .onBegan(noop())
                      .onChanged(noop())
                      .onEnded(noop())
                      .onCancelled(noop())
                      .requireGestureRecognizerToFail(other)
                      .setConfig("max_dist", 20)
                      .gestureRecognizerShouldReceiveTouch([] { return true; });
  // The same address shows that the whole chain edited one object and made no copies.
  EXPECT_EQ(&same, g.get());
  for (const char* state : {"recognized", "possible", "failed", "began", "changed", "ended", "cancelled"})
    EXPECT_TRUE(g->callbackFor(state).isFunction()) << state;
  EXPECT_EQ(g->requireGestureToFail, other);
  EXPECT_EQ(g->config.get("max_dist").toNumber(), 20);
  // The touch filter has no field of its own; it is stored in config under "shouldReceiveTouch".
  EXPECT_TRUE(g->config.get("shouldReceiveTouch").isFunction());
  EXPECT_TRUE(g->callbackFor("unknown").isUndefined());
}

TEST(GestureDescriptionTest, SetByNameKeepsFieldsOnNullAndRefusesUnknownNamesAndWrongKinds) {
  Gesture g("tap");
  g.onRecognized(noop());
  // Both a null and a default-constructed Value are tried, through both setters; neither clears a
  // field that is already set.
  g._set("recognized", Value(nullptr)).prop("type", Value());
  EXPECT_TRUE(g.recognized.isFunction());
  EXPECT_EQ(g.type, "tap");

  g.prop("type", "pan");
  EXPECT_EQ(g.type, "pan");
  EXPECT_EQ(g.getProperty("type").toString(), "pan");

  // Two kinds of failure are kept apart: an unknown name is a ReflectionError, a known field given
  // the wrong kind of value is an invalid_argument.
  EXPECT_THROW(g._set("nosuchfield", 1), platform::ReflectionError);
  EXPECT_THROW(g._set("recognized", "not a function"), std::invalid_argument);
  EXPECT_THROW(g._set("requireGestureToFail", 3), std::invalid_argument);
  EXPECT_THROW(g._set("config", "text"), std::invalid_argument);

  // setConfig stores null too; an empty callback leaves the field unset.
  g.setConfig("pointMode", nullptr);
  EXPECT_TRUE(g.config.has("pointMode"));
  Gesture fresh("tap");
  fresh.onEnded(nullptr);
  EXPECT_TRUE(fresh.ended.isUndefined());
}

// Each row gives a preset, the type it must carry and exactly the callbacks that must be set.
// Passing nullptr first to PanGesture, for example, must leave "began" unset and set only
// "changed".
TEST(GestureDescriptionTest, PresetsCarryTheirTypeAndCallbacks) {
  struct Case {
    std::shared_ptr<Gesture> g;
    const char* type;
    std::vector<const char*> set;
  };
  const Case cases[] = {
      {std::make_shared<TapGesture>(noop(), noop()), "tap", {"recognized", "possible"}},
      {std::make_shared<TapGesture>(noop()), "tap", {"recognized"}},
      {std::make_shared<PanGesture>(noop(), noop(), noop()), "pan", {"began", "changed", "ended"}},
      {std::make_shared<PanGesture>(nullptr, noop()), "pan", {"changed"}},
      {std::make_shared<SwipeGesture>(noop()), "swipe", {"recognized"}},
      {std::make_shared<HoldGesture>(noop()), "hold", {"recognized"}},
      {std::make_shared<HoverGesture>(noop(), noop()), "hover", {"began", "ended"}},
      {std::make_shared<RotationGesture>(noop(), noop()), "rotate", {"began", "changed"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.g->type, c.type);
    int functions = 0;
    for (const char* state : {"recognized", "possible", "failed", "began", "changed", "ended", "cancelled"})
      functions += c.g->callbackFor(state).isFunction();
    // The count and the loop after it work together: the loop proves that the listed states are
    // set, the equal count that no others are.
    EXPECT_EQ(functions, static_cast<int>(c.set.size())) << c.type;
    for (const char* state : c.set)
      EXPECT_TRUE(c.g->callbackFor(state).isFunction()) << c.type << " " << state;
  }
}

// The typed lambda is stored as a generic function value, so the event has to survive being
// wrapped in a Value and unwrapped again for the lambda.
TEST(GestureDescriptionTest, CallbacksReceiveTheEventThroughTheirFunctionValue) {
  Gesture g("tap");
  std::string seen;
  g.onRecognized([&](VornGestureEvent& e) { seen = e.state; });
  auto e = std::make_shared<VornGestureEvent>(VornGestureEvent::VORN_GESTURE, nullptr, "recognized");
  g.recognized.call({Value(e)});
  EXPECT_EQ(seen, "recognized");
  // A call without an event is ignored rather than crashing.
  seen.clear();
  g.recognized.call({});
  EXPECT_EQ(seen, "");
}

// Keys are the gesture type names, not the method names: onRotation stores under "rotate" and
// onTapHold under "taphold".
TEST(GestureDescriptionTest, VarsBuilderStoresUnderTheTypeNames) {
  auto tap = std::make_shared<TapGesture>(noop());
  GestureVars vars;
  GestureVars& same = vars.onTap(tap)
                          .onTapHold(std::make_shared<Gesture>("taphold"))
                          .onHover(std::make_shared<HoverGesture>(noop()))
                          .onDoubleTap(std::make_shared<Gesture>("doubleTap"))
                          .onPan(std::make_shared<PanGesture>(noop(), noop()))
                          .onSwipe(std::make_shared<SwipeGesture>(noop()))
                          .onHold(std::make_shared<HoldGesture>(noop()))
                          .onPinch(std::make_shared<Gesture>("pinch"))
                          .onRotation(std::make_shared<RotationGesture>(noop(), noop()))
                          .onTouch([](const std::vector<platform::TouchRef>&) {})
                          .onTrigger(Value::function([](const platform::ValueList&) { return Value(); }))
                          .dispatchEvent(true);
  EXPECT_EQ(&same, &vars);
  // The order of the keys matters as well as their names, because a manager builds its list of
  // recognizers from the order of this map.
  EXPECT_EQ(vars.vars().keys(),
            (std::vector<std::string>{"tap", "taphold", "hover", "doubleTap", "pan", "swipe", "hold", "pinch",
                                      "rotate", "onTouch", "onTrigger", "dispatchEvent"}));
  EXPECT_EQ(vars.vars().get("tap").as<Gesture>(), tap);

  // A null value removes the key; vars() is the builder's own map.
  Value shared = vars.vars();
  vars.onTap(nullptr).prop("dispatchEvent", Value());
  EXPECT_FALSE(shared.has("tap"));
  EXPECT_FALSE(shared.has("dispatchEvent"));
}

// The builder starts from a copy, so adding "more" must not reach the caller's map, while the
// given keys keep their order. A null source counts as an empty map.
TEST(GestureDescriptionTest, VarsBuilderCopiesTheMapItIsGiven) {
  Value source = Value::map({{"dispatchEvent", true}, {"custom", 3}});
  GestureVars vars(source);
  vars.prop("more", 1);
  EXPECT_EQ(vars.vars().keys(), (std::vector<std::string>{"dispatchEvent", "custom", "more"}));
  EXPECT_FALSE(source.has("more"));
  EXPECT_EQ(GestureVars(Value(nullptr)).vars().length(), 0u);
}

// NaN marks a value that no gesture has filled in, since 0 is a valid step, as for a touch that
// did not move. NaN is unequal even to itself, hence isnan instead of an equality check.
TEST(GestureDescriptionTest, ResultEventStartsWithNaNValues) {
  VornGestureEvent e(VornGestureEvent::VORN_GESTURE, nullptr);
  EXPECT_EQ(e.type(), "vornGesture");
  EXPECT_FALSE(e.bubbles());
  EXPECT_EQ(e.state, "");
  EXPECT_FALSE(e.possible);
  EXPECT_FALSE(e.localLocation.has_value());
  EXPECT_EQ(e.gm(), nullptr);
  for (double v : {e.dx, e.dy, e.dScale, e.rotation, e.interval}) EXPECT_TRUE(std::isnan(v));
  // Reading by name has to agree with the members: the number stays NaN and the unset location
  // becomes null.
  EXPECT_TRUE(std::isnan(e.getProperty("dScale").toNumber()));
  EXPECT_TRUE(e.getProperty("localLocation").isNull());
}

}  // namespace
