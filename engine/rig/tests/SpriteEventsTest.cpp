// Sprite events and gestures through the real touch path: touches sent to
// the stage's touch processor on the run loop's manual clock, recognizers
// installed on the display object, handlers given as functions, listeners
// or script text run by the evaluator in the sprite's context.

#include "engine/foundation/ActionScriptEval.h"
#include "engine/gesture/GestureManager.h"
#include "engine/gesture/VornGestureEvent.h"
#include "engine/rig/MxSprite.h"
#include "engine/rig/MxTextField.h"
#include "engine/rig/tests/RigFixture.h"
#include "platform/scene/Quad.h"
#include "platform/scene/Stage.h"
#include "platform/scene/TouchDriver.h"

using platform::Value;
using rigtest::RigTest;
using tarvine::ActionScriptEval;
using tarvine::MxSprite;
using vornGesture::GestureManager;

namespace {

// The hero is a quad of 100 by 100 placed at (300, 300), so it covers 300 to 400 on both axes: a
// touch at (350, 350) hits it and one at (700, 700) misses.
class SpriteEventsTest : public RigTest {
 protected:
  void SetUp() override {
    RigTest::SetUp();
    stage = std::make_shared<platform::Stage>(1000, 1000);
    stage->stop();
    driver = std::make_unique<platform::TouchDriver>(*stage);
    hero = make<MxSprite>(std::make_shared<platform::Quad>(100, 100));
    hero->setAlias(tarvine::Text("hero"));
    hero->setX(300);
    hero->setY(300);
    // The position reaches the display object's matrix at draw; without this call touches would
    // find the quad at the stage's origin.
    hero->draw(kFrame);
    stage->addChild(hero->display());
    // The script functions below push into this array, which is how the tests see that a script
    // handler ran.
    context = Value::map({{"hits", Value::array()}});
    ActionScriptEval::parseFunctions(
        "function tapped(e) { hits.push(e.type + ':' + e.data.alias); }\n"
        "function also(e) { hits.push('also:' + e.type); }",
        context);
    hero->setContext(context);
  }
  void TearDown() override {
    // The driver was built on a reference to the stage, so it goes first.
    driver.reset();
    hero.reset();
    stage.reset();
    RigTest::TearDown();
  }
  // Reads the fixture's own context, not the one the hero holds at the moment, so it stays empty
  // when a handler runs in another context.
  std::vector<std::string> hits() const {
    std::vector<std::string> out;
    Value list = context.get("hits");
    for (size_t i = 0; i < list.length(); ++i) out.push_back(list.at(i).toString());
    return out;
  }
  // Adds one entry to seen and one to data per event, so the same index in both belongs to the
  // same event as long as they are cleared together.
  platform::Listener recorder(const std::string& name) {
    return platform::makeListener([this, name](platform::Event& e) {
      seen.push_back(name + ":" + e.type());
      data.push_back(e.data());
    });
  }
  size_t managers() const { return GestureManager::managersOf(hero->display().get()).size(); }

  std::shared_ptr<platform::Stage> stage;
  std::unique_ptr<platform::TouchDriver> driver;
  std::shared_ptr<MxSprite> hero;
  Value context;
  std::vector<std::string> seen;
  std::vector<Value> data;
};

// Setting the handler also enables the sprite and records the tap gesture. The text "tap:hero" is
// the event's type and the alias of its data, which is the sprite itself.
TEST_F(SpriteEventsTest, ATapOnTheSpriteCallsTheContextFunctionNamedByItsHandler) {
  EXPECT_FALSE(hero->enabled());
  hero->setOnTap(Value("tapped"));
  EXPECT_TRUE(hero->enabled());
  EXPECT_TRUE(hero->isInitGesture("tap"));
  EXPECT_FALSE(hero->isInitGesture("hover"));
  driver->tap(350, 350);
  EXPECT_EQ(hits(), (std::vector<std::string>{"tap:hero"}));
  driver->tap(700, 700);  // beside the sprite
  EXPECT_EQ(hits().size(), 1u);
}

// At scale 2 and x 500 the quad covers 500 to 700 across and 300 to 500 down. The old place (350,
// 350) is now empty, and (690, 490) is hit only if both the move and the scale count.
TEST_F(SpriteEventsTest, TheSpriteMovedByItsMatrixIsHitWhereItIsDrawn) {
  hero->setOnTap(Value("tapped"));
  hero->setScale(2);  // about its pivot: width and height are 0, so about its origin
  hero->setX(500);
  hero->draw(kFrame);
  driver->tap(350, 350);
  EXPECT_TRUE(hits().empty());
  driver->tap(690, 490);
  EXPECT_EQ(hits(), (std::vector<std::string>{"tap:hero"}));
}

// The first handler records the tap gesture, so the second one adds a listener but no recognizer.
// Both run on one tap, in the order they were set.
TEST_F(SpriteEventsTest, TwoTapHandlersShareOneTapAndOneHoverRecognizer) {
  hero->setOnTap(Value("tapped"));
  hero->setOnTap(Value("also"));
  EXPECT_EQ(managers(), 2u);  // tap, and the hover installed with it
  driver->tap(350, 350);
  EXPECT_EQ(hits(), (std::vector<std::string>{"tap:hero", "also:tap"}));
  hero->setOnHover(Value("also"));
  hero->setOnHover(Value("also"));
  EXPECT_EQ(managers(), 4u);  // hover is never recorded, so each handler installs one
}

TEST_F(SpriteEventsTest, HoldAndPanDispatchTheirEventsWithTheirData) {
  hero->setOnHold(Value("also"));
  hero->addEvent("hold", recorder("hold"));
  EXPECT_TRUE(hero->isInitGesture("hold"));
  driver->down(0, 350, 350);
  // The finger stays down while the manual clock moves on, which lets the hold be recognized
  // before the touch ends.
  platform::RunLoop::main().advance(1000);
  driver->up(0, 350, 350);
  EXPECT_EQ(hits(), (std::vector<std::string>{"also:hold"}));
  ASSERT_EQ(seen, (std::vector<std::string>{"hold:hold"}));
  EXPECT_EQ(data[0].as<MxSprite>(), hero);

  // Cleared together, so that data[1] below belongs to the first pan.changed, the event after
  // pan.began.
  seen.clear();
  data.clear();
  // One call with pan.began is enough to get the changed and ended events as well.
  hero->initGesture("pan.began");
  for (const char* type : {"pan.began", "pan.changed", "pan.ended"}) hero->addEvent(type, recorder("pan"));
  std::vector<double> steps;
  hero->addEvent("pan.changed", platform::makeListener([&](platform::Event& e) {
                   auto g = e.data().as<vornGesture::VornGestureEvent>();
                   // Packs both directions into one number: a step of 10 across and 1 down would
                   // give 1010. A total of 40 therefore means 40 across and nothing down, and
                   // event data of another type turns the total into NaN, which fails the
                   // comparison.
                   steps.push_back(g ? g->dx + g->dy * 1000 : NAN);
                 }));
  driver->drag(350, 350, 390, 350, 4, 16);
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen.front(), "pan:pan.began");
  EXPECT_EQ(seen.back(), "pan:pan.ended");
  // With began first and ended last, the events between them must be pan.changed, which makes size
  // minus 2 of them.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "pan:pan.changed"), static_cast<long>(seen.size()) - 2);
  EXPECT_TRUE(data[1].as<vornGesture::VornGestureEvent>());
  ASSERT_FALSE(steps.empty());
  double total = 0;
  for (double step : steps) total += step;
  EXPECT_EQ(total, 40);  // the steps of the moves add up to the drag, none of them down
}

TEST_F(SpriteEventsTest, ADisabledSpriteDispatchesNoGestureEvents) {
  hero->setOnTap(Value("tapped"));
  hero->setEnabled(false);
  driver->tap(350, 350);
  EXPECT_TRUE(hits().empty());
  // Even a recognition reaching the callback dispatches nothing while disabled.
  vornGesture::VornGestureEvent e("vornGesture", nullptr, "recognized");
  // Calls the recognition callbacks directly, past the touch path, to check that they look at the
  // enabled flag themselves.
  hero->onTapRecognized(e);
  hero->onHoldRecognized(e);
  hero->onPanChangedGesture(e);
  EXPECT_TRUE(hits().empty());
  // A single hit after enabling shows that the earlier recognitions were dropped and not kept for
  // later.
  hero->setEnabled(true);
  hero->onTapRecognized(e);
  EXPECT_EQ(hits(), (std::vector<std::string>{"tap:hero"}));
}

// An onInit handler is run by the "tap" event, but setting it neither enables the sprite nor
// installs a recognizer. A touch therefore does nothing, and the event has to be dispatched by
// hand.
TEST_F(SpriteEventsTest, OnInitListensToTapWithoutARecognizer) {
  hero->setOnInit(Value("tapped"));
  EXPECT_EQ(managers(), 0u);
  EXPECT_FALSE(hero->enabled());
  driver->tap(350, 350);
  EXPECT_TRUE(hits().empty());
  hero->dispatchEventWith("tap");
  EXPECT_EQ(hits(), (std::vector<std::string>{"tap:hero"}));
  hero->setOnComplete(Value("also"));
  hero->dispatchEventWith("complete");
  EXPECT_EQ(hits().back(), "also:complete");
}

// A script listener is identified by its text: adding the same text twice gives one call per
// event, and one removal takes it away. Removing an unknown text is accepted quietly.
TEST_F(SpriteEventsTest, ScriptListenersAreOnePerTextAndLeaveByTheirText) {
  hero->addEvent("tap", Value("tapped"));
  hero->addEvent("tap", Value("tapped"));
  hero->dispatchEventWith("tap");
  EXPECT_EQ(hits().size(), 1u);
  hero->removeEvent("tap", Value("tapped"));
  EXPECT_FALSE(hero->hasEventListener("tap"));
  hero->removeEvent("tap", Value("never added"));
  hero->addEvent("tap", Value(42));  // neither function nor text
  EXPECT_FALSE(hero->hasEventListener("tap"));
}

// A function handler receives the event as its first argument. The same function is registered for
// two types: removeEvents drops the function and the text for "tap" and leaves the "hold"
// registration, which then leaves by the function value.
TEST_F(SpriteEventsTest, FunctionHandlersAndRemovalByType) {
  std::vector<std::string> calls;
  Value fn = Value::function(
      [&](const platform::ValueList& a) {
        calls.push_back(a[0].get("type").toString());
        return Value();
      },
      "fn");
  hero->addEvent("tap", fn);
  hero->addEvent("tap", Value("tapped"));
  hero->addEvent("hold", fn);
  hero->dispatchEventWith("tap");
  EXPECT_EQ(calls, (std::vector<std::string>{"tap"}));
  hero->removeEvents("tap");
  EXPECT_FALSE(hero->hasEventListener("tap"));
  EXPECT_TRUE(hero->hasEventListener("hold"));
  hero->dispatchEventWith("hold");
  EXPECT_EQ(calls, (std::vector<std::string>{"tap", "hold"}));
  hero->removeEvent("hold", fn);
  EXPECT_FALSE(hero->hasEventListener("hold"));
}

// A null is replaced by the sprite before the listeners see it; other data such as 3 passes
// through unchanged.
TEST_F(SpriteEventsTest, NullDataBecomesTheSprite) {
  hero->addEvent("zoom", recorder("z"));
  hero->dispatchEventWith("zoom", false, Value(nullptr));
  hero->dispatchEventWith("zoom", false, Value(3));
  ASSERT_EQ(data.size(), 2u);
  EXPECT_EQ(data[0].as<MxSprite>(), hero);
  EXPECT_EQ(data[1], Value(3));
}

// The failing handler is added first, so the two after it show that its error does not stop the
// dispatch. The logged expression shows that a bare handler name is run as a call with one
// argument, arg0.
TEST_F(SpriteEventsTest, AFailingScriptHandlerIsLoggedAndTheDispatchGoesOn) {
  hero->addEvent("tap", Value("noSuchFunction"));
  hero->addEvent("tap", recorder("next"));
  hero->setOnTap(Value("tapped"));
  driver->tap(350, 350);
  EXPECT_EQ(seen, (std::vector<std::string>{"next:tap"}));
  EXPECT_EQ(hits(), (std::vector<std::string>{"tap:hero"}));
  EXPECT_TRUE(traced("9000")) << (traces.empty() ? "" : traces.back());
  EXPECT_TRUE(traced("表达式[noSuchFunction(arg0)]执行错误!"));
}

// The handler is stored as text and its name is looked up at dispatch. Changing the context after
// addEvent therefore changes which function runs and which hits array it fills.
TEST_F(SpriteEventsTest, TheContextIsReadWhenTheHandlerRuns) {
  hero->addEvent("tap", Value("tapped"));
  Value other = Value::map({{"hits", Value::array()}});
  ActionScriptEval::parseFunctions("function tapped(e) { hits.push('other'); }", other);
  hero->setContext(other);
  hero->dispatchEventWith("tap");
  EXPECT_TRUE(hits().empty());
  EXPECT_EQ(other.get("hits").length(), 1u);
}

// Listeners and gesture managers go, but the record of installed gestures stays, so isInitGesture
// no longer tells whether a recognizer is present after destroy.
TEST_F(SpriteEventsTest, DestroyRemovesEveryListenerAndForgetsTheRecognizers) {
  hero->setOnTap(Value("tapped"));
  hero->addEvent("hold", recorder("hold"));
  hero->destroy(false);
  EXPECT_FALSE(hero->hasEventListener("tap"));
  EXPECT_FALSE(hero->hasEventListener("hold"));
  EXPECT_FALSE(hero->hasEventListener("touch"));
  EXPECT_EQ(managers(), 0u);
  driver->tap(350, 350);
  EXPECT_TRUE(hits().empty());
  EXPECT_TRUE(hero->isInitGesture("tap"));  // still recorded: onTap installs nothing again
}

// The callbacks are passed in the order changed, began, ended. This path enables the sprite but
// does not record the gesture. The two managers at the end are one for the pan and one for the
// hover, whose second callback may be null.
TEST_F(SpriteEventsTest, PanAndHoverTakeCallbacksOfTheirOwn) {
  std::vector<std::string> log;
  hero->pan([&](vornGesture::VornGestureEvent&) { log.push_back("changed"); },
            [&](vornGesture::VornGestureEvent&) { log.push_back("began"); },
            [&](vornGesture::VornGestureEvent&) { log.push_back("ended"); });
  EXPECT_TRUE(hero->enabled());
  EXPECT_FALSE(hero->isInitGesture("pan.changed"));
  driver->drag(350, 350, 350, 400, 3, 16);
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log.front(), "began");
  EXPECT_EQ(log.back(), "ended");
  hero->hover([&](vornGesture::VornGestureEvent&) { log.push_back("hover"); }, nullptr);
  EXPECT_EQ(managers(), 2u);
}

// The text field dispatches "tap" when the finger goes down, with no handler set through setOnTap;
// lifting the finger adds no second event. The field starts at (100, 100), so the tap at (50, 50)
// misses it.
TEST_F(SpriteEventsTest, ATouchOnATextFieldTapsItsSprite) {
  auto text = make<tarvine::MxTextField>();
  text->setText("你好");
  text->setX(100);
  text->setY(100);
  text->draw(kFrame);
  stage->addChild(text->display());
  text->addEvent("tap", recorder("text"));
  driver->down(0, 150, 150);
  EXPECT_EQ(seen, (std::vector<std::string>{"text:tap"}));
  EXPECT_EQ(data[0].as<tarvine::MxTextField>(), text);
  driver->up(0, 150, 150);
  driver->tap(50, 50);
  EXPECT_EQ(seen.size(), 1u);
}

}  // namespace
