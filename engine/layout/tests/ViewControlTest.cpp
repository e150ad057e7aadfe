/*
 * Follows a layout view from its arrival on the stage to its disposal: when it initialises and
 * lays out, where it places itself, and how settings and event handlers reach it. Size setters
 * only request a layout, which runs when frame() delivers the next event, so the tests set sizes,
 * look at sizeChanged(), call frame() and then count layouts. The handler tests share one script
 * context between the view and the parsed functions and read the effects back from it. The last
 * test checks which names action classes declare.
 */
#include "engine/layout/ViewControl.h"

#include <cmath>

#include "engine/layout/Action.h"
#include "engine/foundation/ActionScriptEval.h"
#include "engine/layout/HGroup.h"
#include "engine/foundation/ScriptEvalError.h"
#include "platform/scene/Quad.h"
#include "engine/layout/tests/LayoutStage.h"

using platform::Value;
using platform::ValueList;
using tarvine::ViewControl;

namespace {

// Counts its set-up and layout runs; can be told to fail once in initialize.
class ProbeView : public ViewControl {
 public:
  int initializations = 0;
  int layouts = 0;
  bool failNext = false;
  void initialize() override {
    // The flag is cleared before throwing, so the next attempt succeeds, and only completed runs
    // are counted.
    if (failNext) {
      failNext = false;
      throw std::runtime_error("not ready");
    }
    ++initializations;
  }
  void updateDisplayList() override { ++layouts; }
};

class ViewControlTest : public LayoutStage {
 protected:
  // Sizes are set before the view arrives on the stage. With the default zeros it has no size,
  // because the setters ignore 0.
  std::shared_ptr<ProbeView> attached(double w = 0, double h = 0) {
    auto v = std::make_shared<ProbeView>();
    v->setWidth(w);
    v->setHeight(h);
    stage->addChild(v);
    return v;
  }
};

TEST_F(ViewControlTest, InitializesOnceOnFirstArrivalUnderTheStage) {
  auto loose = std::make_shared<ProbeView>();
  auto parent = std::make_shared<platform::Sprite>();
  parent->addChild(loose);
  EXPECT_EQ(loose->initializations, 0);  // not under the stage

  // Adding an ancestor to the stage counts as the view's arrival.
  stage->addChild(parent);
  EXPECT_EQ(loose->initializations, 1);
  EXPECT_TRUE(loose->isInitialized());
  // Leaving the stage and coming back does not initialise the view again.
  parent->removeChild(loose);
  stage->addChild(loose);
  EXPECT_EQ(loose->initializations, 1);

  auto failing = std::make_shared<ProbeView>();
  failing->failNext = true;
  // The exception passes out through addChild, and the view does not count as initialised.
  EXPECT_THROW(stage->addChild(failing), std::runtime_error);
  EXPECT_FALSE(failing->isInitialized());
  // Detached first so that it can arrive again and get its second attempt.
  failing->removeFromParent();
  stage->addChild(failing);
  EXPECT_EQ(failing->initializations, 1);
}

TEST_F(ViewControlTest, SizeSettersRequestOneRelayoutPerFrame) {
  auto v = attached();
  // Zero, negative and NaN widths are ignored and leave the old value in place.
  for (double bad : {0.0, -5.0, std::nan("")}) v->setWidth(bad);
  EXPECT_EQ(v->width(), 0);
  v->setWidth(100);  // height still 0: stored, no request
  EXPECT_EQ(v->width(), 100);
  // The width is a layout size and does not stretch the content through its scale.
  EXPECT_DOUBLE_EQ(v->scaleX(), 1);
  EXPECT_FALSE(v->sizeChanged());
  // Now both sides are positive, so the change raises a request.
  v->setHeight(50);
  EXPECT_TRUE(v->sizeChanged());
  // Further requests before the frame merge with the pending one, which gives a single layout.
  v->invalidate();
  v->invalidate(7);  // other flags are ignored
  frame();
  EXPECT_EQ(v->layouts, 1);
  EXPECT_FALSE(v->sizeChanged());
  v->setWidth(100);  // unchanged value
  frame();
  EXPECT_EQ(v->layouts, 1);

  auto empty = attached();
  empty->invalidate();
  frame();  // dropped: no size
  EXPECT_EQ(empty->layouts, 0);
  // The request is cleared as well, not kept for a later frame.
  EXPECT_FALSE(empty->sizeChanged());
}

TEST_F(ViewControlTest, PlacesItselfByDistancesThenAlignment) {
  // The parent is 300 by 200 and the view 100 by 50, starting at (7, 5). For right=20 bottom=30, x
  // is 300 - 100 - 20 = 180 and y is 200 - 50 - 30 = 120; centred, they are 100 and 75. left wins
  // over right, and top wins over vAlign. An axis with no setting, or with an unknown word such as
  // middle, keeps its position.
  struct Case {
    const char* settings;  // name=value pairs applied through setConstraintValue
    double x, y;
  } cases[] = {
      {"left=10 right=10", 10, 5},
      {"right=20 bottom=30", 180, 120},
      {"hAlign=center vAlign=center", 100, 75},
      {"hAlign=middle vAlign=middle", 7, 5},
      {"hAlign=right vAlign=bottom", 200, 150},
      {"hAlign=left vAlign=top top=3", 0, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    auto parent = std::make_shared<ViewControl>();
    parent->setWidth(300);
    parent->setHeight(200);
    stage->addChild(parent);
    auto v = std::make_shared<ViewControl>();
    v->setWidth(100);
    v->setHeight(50);
    v->setX(7);
    v->setY(5);
    applySettings(*v, c.settings);
    parent->addChild(v);
    v->updateLocation();
    EXPECT_DOUBLE_EQ(v->x(), c.x);
    EXPECT_DOUBLE_EQ(v->y(), c.y);
    EXPECT_EQ(v->width(), 100);  // never stretched
  }
  // Without a parent there is nothing to measure against, so left has no effect on x.
  auto orphan = std::make_shared<ViewControl>();
  orphan->setLeft(10);
  orphan->updateLocation();
  EXPECT_EQ(orphan->x(), 0);
}

TEST_F(ViewControlTest, ExistsHidesAndAsksStackingParentsForRelayout) {
  auto row = std::make_shared<tarvine::HGroup>();
  stage->addChild(row);
  row->setWidth(300);
  row->setHeight(100);
  auto child = std::make_shared<ViewControl>();
  child->setWidth(50);
  child->setHeight(50);
  // Gives the child something to hit; a bare view has no content of its own.
  child->addChild(std::make_shared<platform::Quad>(50, 50));
  row->addChild(child);
  frame();
  // The pending layout has to be done first, or the flag checked after setExists would prove
  // nothing.
  ASSERT_FALSE(row->sizeChanged());
  EXPECT_NE(row->hitTest({10, 10}), nullptr);

  child->setExists(false);
  EXPECT_TRUE(row->sizeChanged());
  EXPECT_FALSE(child->hasVisibleArea());
  EXPECT_EQ(child->hitTest({10, 10}), nullptr);

  auto plain = std::make_shared<ViewControl>();
  stage->addChild(plain);
  auto inPlain = std::make_shared<ViewControl>();
  plain->addChild(inPlain);
  // An ordinary view does not stack its children, so hiding one requires no relayout.
  inPlain->setExists(false);
  EXPECT_FALSE(plain->sizeChanged());
}

TEST_F(ViewControlTest, SettingsByNameGoToPropertiesOrTheStyleStore) {
  auto v = attached();
  v->setConstraintValue("x", Value("12"));
  EXPECT_EQ(v->x(), 12);
  // Text is converted to the property's type, here a hexadecimal number with blanks around it.
  v->setConstraintValue("left", Value(" 0x10 "));
  EXPECT_EQ(v->left(), 16);
  // Text that can't be read as a number is stored as NaN and not refused.
  v->setConstraintValue("top", Value("abc"));
  EXPECT_TRUE(std::isnan(v->top()));
  // An empty text converts to false.
  v->setConstraintValue("exists", Value(""));
  EXPECT_FALSE(v->exists());
  // hAlign holds text, so the number is turned into "5".
  v->setConstraintValue("hAlign", Value(5));
  EXPECT_EQ(v->getConstraintValue("hAlign"), Value("5"));
  EXPECT_TRUE(v->getConstraintValue("vAlign").isNull());

  // No property is declared under this name, so the value goes to the style store, where
  // getConstraintValue finds it as well.
  v->setConstraintValue("fontColor", Value("0xFF"));
  EXPECT_EQ(v->getStyle("fontColor"), Value("0xFF"));  // unconverted
  EXPECT_EQ(v->getConstraintValue("fontColor", Value(1)), Value("0xFF"));
  EXPECT_EQ(v->getStyle("never", Value(9)), Value(9));
  // A stored null is a value and hides the default. A default-constructed Value behaves as if the
  // style had never been set, so the default comes back.
  v->setStyle("cleared", Value(nullptr));
  EXPECT_TRUE(v->getStyle("cleared", Value(9)).isNull());
  v->setStyle("gone", Value());
  EXPECT_EQ(v->getStyle("gone", Value(9)), Value(9));
}

// Gives the view a context with two functions: go adds 1 to count and other adds 100, so the total
// tells which ran and how often.
class HandlerTest : public ViewControlTest {
 protected:
  void SetUp() override {
    ViewControlTest::SetUp();
    view = attached();
    context = Value::map({{"count", Value(0)}});
    // The view and the parser refer to the same map, so functions parsed afterwards are visible to
    // the view.
    view->setContext(context);
    tarvine::ActionScriptEval::parseFunctions(
        "function go(e) { count = count + 1; lastType = e.type; lastData = e.data; }\n"
        "function other(e) { count = count + 100; }",
        context);
  }
  int count() const { return context.get("count").toInt32(); }
  std::shared_ptr<ProbeView> view;
  Value context;
};

TEST_F(HandlerTest, TextHandlersCallScriptFunctionsWithTheEvent) {
  view->addEvent("tap", Value("go"));
  view->addEvent("tap", Value("go"));  // one subscription
  view->dispatchEventWith("tap", false, Value(42));
  EXPECT_EQ(count(), 1);
  EXPECT_EQ(context.get("lastType"), Value("tap"));
  EXPECT_EQ(context.get("lastData").toNumber(), 42);

  // The context is read when the event comes.
  Value fresh = Value::map({{"count", Value(10)}, {"go", context.get("other")}});
  // In the new context the name go leads to other, so the unchanged subscription now calls a
  // different function.
  view->setContext(fresh);
  view->dispatchEventWith("tap");
  EXPECT_EQ(fresh.get("count").toNumber(), 10);  // other() works on its own defining context
  // 1 from go plus 100 from other, both counted in the first context.
  EXPECT_EQ(count(), 101);

  view->removeEvent("tap", Value("go"));
  view->dispatchEventWith("tap");
  EXPECT_EQ(count(), 101);
  view->removeEvent("tap", Value("go"));  // nothing recorded: no change
  view->addEvent("tap", Value(5));        // neither function nor text
  EXPECT_FALSE(view->hasEventListener("tap"));
}

TEST_F(HandlerTest, ScriptsDispatchEventsThatRunScriptHandlers) {
  view->addEvent("tap", Value("go"));
  context.set("button", Value(view));
  // The handler runs inside the dispatch call, before the rest of the script: count is then 1 and
  // lastData 7, which gives 1 * 10 + 7 = 17.
  Value result = tarvine::ActionScriptEval::eval("button.dispatchEventWith('tap', false, 7); count * 10 + lastData", context);
  EXPECT_EQ(result.toNumber(), 17);
}

TEST_F(HandlerTest, FailingHandlerTextRaisesTheEvaluatorError) {
  view->addEvent("tap", Value("missing"));
  try {
    view->dispatchEventWith("tap");
    FAIL() << "no error";
  } catch (const tarvine::ScriptEvalError& e) {
    EXPECT_EQ(e.errorID(), 9000);
    // The text handler is run as the call missing(arg0), which the message quotes. Searching
    // backwards from position 0 compares only the beginning, so whatever follows may vary.
    EXPECT_EQ(std::string(e.what()).rfind("ActionScriptEval Errpr: 表达式[missing(arg0)]执行错误!", 0), 0u);
  }
}

TEST_F(HandlerTest, HandlersSeeTheTargetsOfTheEventWhileItIsDelivered) {
  tarvine::ActionScriptEval::parseFunctions(
      "function seen(e) { target = e.target; current = e.currentTarget; kept = e; e.stopPropagation(); }",
      context);
  auto child = std::make_shared<ProbeView>();
  view->addChild(child);
  view->addEvent("tap", Value("seen"));
  int reachedStage = 0;
  // Sits above the view on the bubbling path, so it counts only events that get past the view's
  // handler.
  auto onStage = stage->on("tap", [&](platform::Event&) { ++reachedStage; });

  child->dispatchEventWith("tap", true, Value(1));  // bubbles from the child through the view
  // target stays the child that dispatched the event, while currentTarget is the view whose
  // handler is running.
  EXPECT_EQ(context.get("target").as<ProbeView>(), child);
  EXPECT_EQ(context.get("current").as<ProbeView>(), view);
  EXPECT_EQ(reachedStage, 0);  // stopPropagation of the handler's copy reached the event
  // A kept copy forgets its targets once its handler returned.
  EXPECT_TRUE(context.get("kept").get("target").isNull());
  EXPECT_EQ(context.get("kept").get("type"), Value("tap"));

  // Function handlers see the same.
  Value seenTarget;
  view->addEvent("hold", Value::function([&seenTarget](const ValueList& a) {
    // Read during the call, since an event copy kept until later would have lost its target.
    seenTarget = a.at(0).get("target");
    return Value();
  }));
  view->dispatchEventWith("hold");
  EXPECT_EQ(seenTarget.as<ProbeView>(), view);
  // The listener refers to the local counter, so it has to go before the test returns.
  stage->removeEventListener("tap", onStage);
}

TEST_F(HandlerTest, FunctionHandlersAndRemovalByType) {
  int calls = 0;
  Value fn = Value::function([&calls](const ValueList& a) {
    EXPECT_EQ(a.at(0).get("type"), Value("hold"));
    ++calls;
    return Value();
  });
  view->addEvent("hold", fn);
  view->addEvent("hold", fn);
  view->addEvent("tap", Value("go"));
  // Subscribed directly and not through addEvent. It adds 10, so the total shows which of the two
  // handlers ran.
  auto other = view->on("hold", [&calls](platform::Event&) { calls += 10; });
  view->dispatchEventWith("hold");
  // 1 + 10: adding the same function twice makes one subscription.
  EXPECT_EQ(calls, 11);
  view->removeEvent("hold", fn);
  view->dispatchEventWith("hold");
  // Only the direct listener is left, so 11 becomes 21.
  EXPECT_EQ(calls, 21);

  view->addEvent("hold", fn);
  view->removeEvents("hold");  // every listener of the type, whoever added it
  view->dispatchEventWith("hold");
  EXPECT_EQ(calls, 21);
  // Removing one type leaves the handlers of the others in place.
  view->dispatchEventWith("tap");
  EXPECT_EQ(count(), 1);

  // Without a type every handler goes, but the view still relays out and
  // still initializes on arrival.
  view->removeEvents();
  view->dispatchEventWith("tap");
  EXPECT_EQ(count(), 1);
  view->setWidth(10);
  view->setHeight(10);
  frame();
  EXPECT_EQ(view->layouts, 1);
}

TEST_F(ViewControlTest, DisposeMarksTheView) {
  auto v = attached();
  EXPECT_FALSE(v->isDispose());
  v->dispose();
  EXPECT_TRUE(v->isDispose());
  // The state can also be read by property name.
  EXPECT_TRUE(v->getProperty("isDispose").truthy());
}

// Declares player for its subclass. Its class info names Action's as the parent, and such links
// form the chain that a lookup by name follows.
class BaseController : public tarvine::Action {
  PLATFORM_OBJECT(BaseController)
 public:
  Value player;
};
const platform::ClassInfo& BaseController::staticClassInfo() {
  static const auto info = platform::ClassBuilder<BaseController>("BaseController", &tarvine::Action::staticClassInfo())
                               .field("player", &BaseController::player)
                               .build();
  return info;
}
class ScreenController : public BaseController {
  PLATFORM_OBJECT(ScreenController)
 public:
  Value playBtn;
};
const platform::ClassInfo& ScreenController::staticClassInfo() {
  static const auto info = platform::ClassBuilder<ScreenController>("ScreenController", &BaseController::staticClassInfo())
                               .field("playBtn", &ScreenController::playBtn)
                               .build();
  return info;
}

TEST(ActionTest, HasPropertyAnswersForDeclaredNamesAlongTheChain) {
  ScreenController c;
  // Asked through the interface, so the answer has to come from the object's real class. playBtn
  // is declared there, player one class up and external in neither; a plain Action has no player.
  tarvine::IAction& asAction = c;
  EXPECT_TRUE(asAction.hasProperty("playBtn"));
  EXPECT_TRUE(asAction.hasProperty("player"));
  EXPECT_FALSE(asAction.hasProperty("external"));
  EXPECT_FALSE(tarvine::Action().hasProperty("player"));
}

}  // namespace
