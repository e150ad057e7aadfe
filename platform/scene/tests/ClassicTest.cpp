/*
 * Checks how pointer input is shared between a native stage's overlay and the scene graph beneath
 * it, and how the classic text field, shapes and masks behave. The fixture taps through the
 * graph's touch driver and compares two logs: classicLog for the overlay cover and sceneLog for
 * the quad. An event stopped on the overlay must leave sceneLog empty. Most expected positions
 * follow from the viewport starting 40 pixels down.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/scene/Quad.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/TouchEvent.h"
#include "platform/scene/classic/MouseEvent.h"
#include "platform/scene/classic/Shape.h"
#include "platform/scene/classic/TextField.h"

using namespace platform;

namespace {

// A 200x300 native stage whose scene graph starts 40 pixels down, with a
// quad covering the whole scene.
class ClassicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The run loop is shared by the whole process, so it is reset before and after each test, and
    // the manual clock keeps real time out of the results.
    RunLoop::main().reset();
    RunLoop::main().useManualClock();
    nativeStage = std::make_shared<classic::Stage>(200, 300, 0x484646);
    graph = std::make_shared<SceneGraph>(nativeStage, Rectangle(0, 40, 200, 260));
    board = std::make_shared<Quad>(200, 260, 0x808080);
    board->setName("board");
    graph->setRoot(board);
    board->on("touch", [this](Event& e) {
      auto& te = static_cast<TouchEvent&>(e);
      for (const auto& t : te.getTouches(board.get()))
        sceneLog.push_back(std::string(t->phaseName()) + "@" + Value::numberToString(t->globalX()) + "," +
                           Value::numberToString(t->globalY()));
    });
  }
  void TearDown() override {
    graph.reset();
    RunLoop::main().reset();
  }
  // A sprite on the overlay filling (x, y, w, h), logging its pointer events.
  classic::SpriteRef coverAt(double x, double y, double w, double h, bool swallow) {
    auto s = std::make_shared<classic::Sprite>();
    s->setName("cover");
    s->graphics().beginFill(0x000000, 0.3);
    s->graphics().drawRect(x, y, w, h);
    s->graphics().endFill();
    // The literals live as long as the program, so the handlers can keep the bare pointer.
    for (const char* type : {"mouseDown", "touchBegin", "mouseUp", "touchEnd", "click"}) {
      s->on(type, [this, swallow, type](Event& e) {
        classicLog.push_back(type);
        // This call is the whole difference between a cover that swallows a touch and one that
        // merely listens.
        if (swallow) e.stopPropagation();
      });
    }
    graph->nativeOverlay()->addChild(s);
    return s;
  }

  classic::StageRef nativeStage;
  SceneGraphRef graph;
  QuadRef board;
  std::vector<std::string> sceneLog, classicLog;
};

// The driver takes native positions: y 100 less the offset of 40 gives 60 in the scene.
TEST_F(ClassicTest, SceneGraphGetsTouchesInStagePointsBelowTheViewportOffset) {
  graph->touchDriver().tap(50, 100);
  EXPECT_EQ(sceneLog, (std::vector<std::string>{"began@50,60", "ended@50,60"}));
  // A scaled stage: 100x130 points shown in the 200x260 viewport.
  graph->stage()->setStageWidth(100);
  graph->stage()->setStageHeight(130);
  sceneLog.clear();
  graph->touchDriver().tap(50, 100);
  // The 200-pixel viewport now shows 100 points, a factor of 2, so 50 becomes 25 and (100 - 40)
  // becomes 30.
  EXPECT_EQ(sceneLog, (std::vector<std::string>{"began@25,30", "ended@25,30"}));
  EXPECT_DOUBLE_EQ(graph->contentScaleFactor(), 2);
}

// The cover ends at y 150, so the tap at 100 lands on it and the one at 200 passes below.
TEST_F(ClassicTest, OverlayThatSwallowsKeepsTheTouchFromTheSceneGraph) {
  coverAt(0, 0, 200, 150, true);
  auto driver = graph->touchDriver();
  driver.tap(50, 100);  // on the cover
  EXPECT_TRUE(sceneLog.empty());
  // The order matters here: at press and at release the touch event comes before the mouse event,
  // and click comes last.
  EXPECT_EQ(classicLog,
            (std::vector<std::string>{"touchBegin", "mouseDown", "touchEnd", "mouseUp", "click"}));
  classicLog.clear();
  driver.tap(50, 200);  // below the cover
  EXPECT_TRUE(classicLog.empty());
  EXPECT_EQ(sceneLog.size(), 2u);
}

// Same tap without stopPropagation: the cover logs its five events and the quad still gets began
// and ended.
TEST_F(ClassicTest, OverlayThatOnlyListensLetsTheTouchThrough) {
  coverAt(0, 0, 200, 300, false);
  graph->touchDriver().tap(50, 100);
  EXPECT_EQ(classicLog.size(), 5u);
  EXPECT_EQ(sceneLog.size(), 2u);
}

// The point (30, 30) lies inside the box, which was added on top, yet the cover is the target.
// With the cover's mouse input off, nothing on the overlay takes the point and the stage itself is
// returned.
TEST_F(ClassicTest, ShapesOnTheOverlayPassHitsToWhatLiesBelow) {
  auto cover = coverAt(0, 0, 200, 300, true);
  auto box = std::make_shared<classic::Shape>();
  box->graphics().beginFill(0xffffff);
  box->graphics().drawRoundRect(20, 20, 100, 40, 10);
  graph->nativeOverlay()->addChild(box);
  EXPECT_EQ(nativeStage->pointerTarget(30, 30), cover.get());
  cover->setMouseEnabled(false);
  EXPECT_EQ(nativeStage->pointerTarget(30, 30), nativeStage.get());
}

// The cover is 100 wide, so the release at x 150 falls outside it and no click may follow.
TEST_F(ClassicTest, ClickNeedsDownAndUpOnTheSameObject) {
  coverAt(0, 0, 100, 300, false);
  auto driver = graph->touchDriver();
  driver.down(0, 10, 10);
  driver.move(0, 150, 10);
  driver.up(0, 150, 10);
  EXPECT_EQ(std::count(classicLog.begin(), classicLog.end(), "click"), 0);
  // A second finger gets touch events but no mouse events.
  classicLog.clear();
  driver.down(0, 10, 10);
  driver.down(1, 20, 20);
  driver.up(1, 20, 20);
  driver.up(0, 10, 10);
  EXPECT_EQ(classicLog, (std::vector<std::string>{"touchBegin", "mouseDown", "touchBegin", "touchEnd",
                                                  "touchEnd", "mouseUp", "click"}));
}

// The field covers x 10 to 130 and y 10 to 40, so the first tap hits it and the later one at (150,
// 200) misses. One log collects every event, so the final comparison checks their order as well as
// their number.
TEST_F(ClassicTest, InputFieldFocusTypingAndSoftKeyboard) {
  auto field = std::make_shared<classic::TextField>();
  field->setType("input");
  field->setPosition(10, 10);
  field->setWidth(120);
  field->setHeight(30);
  graph->nativeOverlay()->addChild(field);
  std::vector<std::string> log;
  for (const char* type : {"focusIn", "focusOut", "change", "softKeyboardActivate", "softKeyboardDeactivate"})
    field->on(type, [&log, type](Event&) { log.push_back(type); });
  int refuse = 0;
  field->on("textInput", [&](Event& e) {
    log.push_back("textInput:" + static_cast<classic::TextEvent&>(e).text());
    if (refuse > 0) e.preventDefault();
  });

  auto driver = graph->touchDriver();
  driver.tap(20, 20);
  EXPECT_EQ(nativeStage->focus(), field.get());
  // The tap has already focused the field; the single focusIn in the log shows that asking for the
  // keyboard does not announce focus again.
  EXPECT_TRUE(field->requestSoftKeyboard());
  EXPECT_TRUE(nativeStage->isSoftKeyboardActive());

  EXPECT_TRUE(field->simulateTyping("ab"));
  refuse = 1;
  // A refused textInput is still logged, but no change follows it and the text stays as it was.
  EXPECT_FALSE(field->simulateTyping("c"));
  refuse = 0;
  EXPECT_EQ(field->text(), "ab");
  field->setMaxChars(4);
  field->simulateTyping("你好吗");  // only two more characters fit
  EXPECT_EQ(field->text(), "ab你好");
  EXPECT_EQ(field->length(), 4);
  EXPECT_TRUE(field->simulateBackspace());
  EXPECT_EQ(field->text(), "ab你");
  field->setText("programmatic");  // sends nothing

  driver.tap(150, 200);  // tapping elsewhere takes the focus away
  EXPECT_EQ(nativeStage->focus(), nullptr);
  EXPECT_FALSE(nativeStage->isSoftKeyboardActive());
  // The three change entries come from "ab", from the two characters that fitted, and from the
  // backspace. The setText call leaves no entry, and the keyboard closes before focus is reported
  // lost.
  EXPECT_EQ(log, (std::vector<std::string>{"focusIn", "softKeyboardActivate", "textInput:ab", "change",
                                           "textInput:c", "textInput:你好吗", "change", "change",
                                           "softKeyboardDeactivate", "focusOut"}));
  // A dynamic field never takes typing.
  auto label = std::make_shared<classic::TextField>();
  EXPECT_FALSE(label->simulateTyping("x"));
}

// The table covers ranges, exclusion, escaping, the empty rule and plain lists beyond ASCII. The
// C++ literal "\\-" is a backslash and a hyphen, which allows the hyphen itself.
TEST_F(ClassicTest, RestrictRules) {
  struct Case {
    const char* rule;
    char32_t c;
    bool allowed;
  };
  const Case cases[] = {
      {"0-9", U'5', true},   {"0-9", U'a', false},   {"a-zA-Z", U'Q', true}, {"^0-9", U'a', true},
      {"^0-9", U'7', false}, {"a-z^q", U'q', false}, {"a-z^q", U'r', true},  {"\\-", U'-', true},
      {"", U'a', false},     {"你好", U'好', true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(classic::TextField::allowedBy(c.rule, c.c), c.allowed)
        << c.rule << " " << static_cast<int>(c.c);
  classic::TextField f;
  f.setType("input");
  f.setRestrict(std::string("0-9"));
  // Characters are filtered one by one, so the digits go in although the letters typed with them
  // are refused.
  f.simulateTyping("a1b2");
  EXPECT_EQ(f.text(), "12");
}

TEST_F(ClassicTest, GraphicsBoundsAndShapeHits) {
  classic::Shape s;
  s.graphics().lineStyle(4, 0x000000);
  s.graphics().beginFill(0xff0000);
  s.graphics().drawRoundRectComplex(10, 10, 100, 50, 20, 0, 0, 0);
  s.graphics().endFill();
  // The line is 4 wide and reaches 2 beyond the rectangle on each side: 10 - 2 = 8, and 100 + 4 =
  // 104.
  EXPECT_EQ(s.contentBounds(), Rectangle(8, 8, 104, 54));
  EXPECT_TRUE(s.hitContent({60, 30}));
  // The corner's arc is centred on (30, 30) with radius 20, and this point is about 26.9 away,
  // beyond the line's extra 2 as well.
  EXPECT_FALSE(s.hitContent({11, 11}));    // cut off by the rounded top-left corner
  EXPECT_TRUE(s.hitContent({109, 11}));    // square top-right corner
  // The fill ends at x 110, but the line reaches 112.
  EXPECT_TRUE(s.hitContent({110.5, 30}));  // on the line
  s.setPosition(100, 100);
  s.setScaleX(2);
  // The width includes the line: 104 times the scale of 2.
  EXPECT_DOUBLE_EQ(s.width(), 208);
  // This is the local point (60, 30) taken through scale 2 across and the position (100, 100).
  EXPECT_TRUE(s.hitTestPoint(100 + 2 * 60, 130, true));
  classic::Shape circle;
  circle.graphics().beginFill(0);
  circle.graphics().drawCircle(0, 0, 10);
  // Distance from the centre decides: (6, 6) is about 8.5 away and inside, (8, 8) about 11.3 and
  // outside, though both lie in the bounding square.
  EXPECT_TRUE(circle.hitContent({6, 6}));
  EXPECT_FALSE(circle.hitContent({8, 8}));
}

// The listeners sit on the child while its parent is added and removed, so the stage events must
// reach descendants.
TEST_F(ClassicTest, StageEventsAndSettings) {
  auto s = std::make_shared<classic::Sprite>();
  auto child = std::make_shared<classic::Sprite>();
  s->addChild(child);
  int added = 0, removed = 0;
  child->on("addedToStage", [&](Event&) { ++added; });
  child->on("removedFromStage", [&](Event&) { ++removed; });
  graph->nativeOverlay()->addChild(s);
  graph->nativeOverlay()->removeChild(s);
  EXPECT_EQ(added, 1);
  EXPECT_EQ(removed, 1);
  nativeStage->setAlign("TL");
  nativeStage->setScaleMode("noScale");
  EXPECT_EQ(nativeStage->getProperty("scaleMode").toString(), "noScale");
  EXPECT_EQ(graph->nativeOverlay()->stage(), nativeStage.get());
  EXPECT_EQ(SceneGraph::current(), graph.get());
}

}  // namespace

namespace {

// A sprite masked by a rectangle shows and takes pointers only inside it;
// the mask itself is not drawn; dropping the mask shows the whole sprite.
TEST(ClassicMaskTest, AMaskClipsDrawingAndHitsToItsBounds) {
  auto stage = std::make_shared<classic::Stage>(100, 100, 0x000000);
  auto content = std::make_shared<classic::Sprite>();
  content->graphics().beginFill(0xFF0000, 1);
  content->graphics().drawRect(0, 0, 100, 100);
  content->graphics().endFill();
  auto mask = std::make_shared<classic::Sprite>();
  mask->graphics().beginFill(0x00FF00, 1);
  mask->graphics().drawRect(0, 0, 50, 40);
  mask->graphics().endFill();
  mask->setPosition(10, 20);
  stage->addChild(content);
  // The mask is added above the content, so if it were drawn its green would cover the red at (30,
  // 40). Moved to (10, 20), it spans x 10 to 60 and y 20 to 60.
  stage->addChild(mask);
  content->setMask(mask);
  EXPECT_TRUE(mask->isMask());

  BitmapData target(100, 100, false, 0xFF000000);
  target.draw(*stage);
  EXPECT_EQ(target.getPixel(30, 40), 0xFF0000u);  // inside: the content
  EXPECT_EQ(target.getPixel(5, 5), 0x000000u);    // outside: clipped
  EXPECT_EQ(target.getPixel(70, 70), 0x000000u);  // the mask is not drawn
  EXPECT_EQ(stage->pointerTarget(30, 40), content.get());
  EXPECT_NE(stage->pointerTarget(80, 80), content.get());

  content->setMask(nullptr);
  EXPECT_FALSE(mask->isMask());
  // The same point that missed outside the mask hits the content once the mask is gone.
  EXPECT_EQ(stage->pointerTarget(80, 80), content.get());
}

}  // namespace
