// Touch editing through the real path: the test touch driver sends samples to
// the scene graph's touch processor under the manual clock, the scene hands
// its touch events to the editor, and the editor selects, drags and pinches
// characters or pans and zooms the camera, writing the result into the open
// step; the drag clone; and the statements saved and read back.

#include "engine/editor/tests/EditorStageFixture.h"

#include "engine/foundation/MathUtil.h"

namespace editortest {

using platform::TouchPhase;
using platform::Value;
using tarvine::Editor;
using tarvine::MathUtil;
using tarvine::StepItemInfo;

class EditorTouch : public EditorStage {
 protected:
  void SetUp() override {
    EditorStage::SetUp();
    driver = std::make_unique<platform::TouchDriver>(sceneGraph->touchDriver());
  }
  void TearDown() override {
    driver.reset();
    EditorStage::TearDown();
  }

  std::shared_ptr<tarvine::MxBundle> addCharacter() {
    EXPECT_TRUE(add(sg::CHARACTER_IDS[0]));
    frames(2);
    return selectedBundle();
  }
  void tap(const platform::Point& p) {
    driver->tap(p.x, p.y);
    frames(1);
  }
  // Down at p, then moves by (dx, dy) each, then up where the last move ended.
  void drag(const platform::Point& p, const std::vector<std::pair<double, double>>& moves) {
    double x = p.x, y = p.y;
    driver->down(0, x, y);
    platform::RunLoop::main().advance(16);
    for (auto [dx, dy] : moves) {
      x += dx;
      y += dy;
      driver->move(0, x, y);
      platform::RunLoop::main().advance(16);
    }
    driver->up(0, x, y);
    frames(1);
  }
  // Two fingers down at a and b, then each move spreads them by d on x
  // (a to the left, b to the right), then the second finger lifts.
  void pinch(platform::Point a, platform::Point b, const std::vector<double>& spreads) {
    driver->batch({{0, TouchPhase::Began, a.x, a.y}, {1, TouchPhase::Began, b.x, b.y}});
    platform::RunLoop::main().advance(16);
    for (double d : spreads) {
      a.x -= d;
      b.x += d;
      driver->batch({{0, TouchPhase::Moved, a.x, a.y}, {1, TouchPhase::Moved, b.x, b.y}});
      platform::RunLoop::main().advance(16);
    }
    driver->batch({{1, TouchPhase::Ended, b.x, b.y}});
    driver->batch({{0, TouchPhase::Ended, a.x, a.y}});
    frames(1);
  }
  // A point of the scene where nothing stands.
  static platform::Point empty() { return platform::Point(60, 40); }
  std::vector<tarvine::PlayScriptItemRef> cameraMoves() const {
    return statements(std::string("Camera"), std::string("moveTo"));
  }

  std::unique_ptr<platform::TouchDriver> driver;
};

TEST_F(EditorTouch, TapSelectsAndDeselects) {
  auto c = addCharacter();
  ASSERT_TRUE(c);
  ASSERT_EQ(editor->selectedState(), Editor::SELECTED_STATE_AUTO);
  events.clear();
  // Selected by the editor: the first tap selects it again, now by touch.
  tap(partPoint(*c));
  EXPECT_EQ(editor->selected(), c);
  EXPECT_EQ(editor->selectedState(), Editor::SELECTED_STATE_TOUCH);
  EXPECT_EQ(notifies(Editor::NOTIFY_TYPE_SELECTED_TOUCH), 1u);
  // Selected by touch: a tap deselects it.
  tap(partPoint(*c));
  EXPECT_EQ(editor->selected(), nullptr);
  EXPECT_EQ(notifies(Editor::NOTIFY_TYPE_UNSELECTED_TOUCH), 1u);
  tap(partPoint(*c));
  EXPECT_EQ(editor->selected(), c);
  // A tap on the empty scene deselects.
  tap(empty());
  EXPECT_EQ(editor->selected(), nullptr);
  EXPECT_EQ(notifies(Editor::NOTIFY_TYPE_UNSELECTED_TOUCH), 2u);
  Value last = lastOf("notify");
  EXPECT_TRUE(last.get("touch").as<platform::Touch>());
}

TEST_F(EditorTouch, DragThresholdIsFortyStagePixels) {
  double x0 = editor->camera()->x();
  // 40 pixels on either axis is still a tap.
  editor->setSelected(nullptr);
  events.clear();
  drag(empty(), {{40, 0}, {0, 40}});
  EXPECT_EQ(notifies(Editor::NOTIFY_TYPE_UNSELECTED_TOUCH), 1u);
  EXPECT_TRUE(cameraMoves().empty());
  EXPECT_EQ(editor->camera()->x(), x0);
  // 40.1 starts a drag of the scene: the camera moves against the finger
  // (one to one over a scene without members) and the move is recorded.
  events.clear();
  drag(empty(), {{40.1, 0}, {10, 5}, {20, -5}});
  EXPECT_EQ(notifies(Editor::NOTIFY_TYPE_UNSELECTED_TOUCH), 0u);
  EXPECT_NEAR(editor->camera()->x(), x0 - 30, 1e-9);
  ASSERT_EQ(cameraMoves().size(), 1u);
  EXPECT_EQ(cameraMoves()[0]->arg().at(0).toNumber(), editor->camera()->x() / tarvine::MxGlobal::sceneWidth);
  EXPECT_EQ(editor->execStepItemSnapshotInfoTem()->snapshotCamera->x,
            MathUtil::floor(editor->camera()->x() / tarvine::MxGlobal::sceneWidth, 10000));
  EXPECT_EQ(editor->execStepItemInfoTem()->status, StepItemInfo::STATUS_UPDATED);
  EXPECT_GE(edits, 1);
}

TEST_F(EditorTouch, DragMovesOnlyTheSelectedCharacter) {
  auto c = addCharacter();
  ASSERT_TRUE(c);
  editor->setSelected(nullptr);
  double x0 = c->x(), camera0 = editor->camera()->x();
  // Not selected: the drag moves the camera, not the character.
  drag(partPoint(*c), {{50, 0}, {10, 0}});
  EXPECT_EQ(c->x(), x0);
  EXPECT_NE(editor->camera()->x(), camera0);
  // Selected (by a tap): the character follows the finger on screen.
  tap(partPoint(*c));
  ASSERT_EQ(editor->selected(), c);
  x0 = c->x();
  double y0 = c->y();
  drag(partPoint(*c), {{50, 0}, {10, 0}, {10, 0}, {20, 10}});
  double s = c->cameraScale();
  EXPECT_NEAR(c->x(), x0 + 40 / s, 1e-6);
  EXPECT_NEAR(c->y(), y0 + 10 / s, 1e-6);
  EXPECT_FALSE(c->isDragging);
  auto r = openRecord(c->alias());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->x, MathUtil::floor(c->x() / tarvine::MxGlobal::sceneWidth, 10000));
  EXPECT_EQ(r->y, MathUtil::floor(c->y() / tarvine::MxGlobal::sceneHeight, 10000));
  EXPECT_EQ(endRecord(c->alias())->x, r->x);
  EXPECT_EQ(editor->selectedState(), Editor::SELECTED_STATE_TOUCH);
}

TEST_F(EditorTouch, DragOfAWalkThatEndsTheStepSetsItsTarget) {
  auto c = addCharacter();
  ASSERT_TRUE(c);
  // A final walk: the drop point becomes its target, the character walks again from its start.
  auto walk = editor->assetsManager()->getAnimInfo(sg::LOOPED_ACTION_ID);
  ASSERT_TRUE(walk);
  auto finalWalk = walk->clone();
  const std::string id = "930000000000000000077";
  finalWalk->id = id;
  finalWalk->finality = true;
  editor->assetsManager()->addAnimInfo(id, finalWalk);
  ASSERT_TRUE(add(id, Value::map({{"objectId", Value(*c->id())}, {"alias", Value(*c->alias())}})));
  auto plays = statements(c->alias(), std::string("play"));
  ASSERT_EQ(plays.size(), 1u);
  tap(partPoint(*c));
  ASSERT_EQ(editor->selected(), c);
  auto r = openRecord(c->alias());
  ASSERT_TRUE(r);
  double startX = r->x;
  drag(partPoint(*c), {{50, 0}, {30, 0}, {30, 0}});
  Value target = plays[0]->arg().at(2);
  ASSERT_TRUE(target.isMap());
  EXPECT_GT(target.get("x").toNumber(), startX);
  EXPECT_EQ(r->x, startX);  // the start stays
  EXPECT_GT(plays[0]->delay, 0);
  EXPECT_NEAR(c->x(), MathUtil::round(startX * tarvine::MxGlobal::sceneWidth, 10), 1.0);
}

TEST_F(EditorTouch, PinchZoomsTheCameraByFixedSteps) {
  double z0 = editor->camera()->z();
  // Changes below 0.2 % between two events never start a pinch.
  pinch(platform::Point(300, 200), platform::Point(500, 200), {0.1, 0.1, 0.1});
  EXPECT_EQ(editor->camera()->z(), z0);
  EXPECT_TRUE(cameraMoves().empty());
  // Spreading: the first change starts the pinch, each later one lowers z by 0.4.
  pinch(platform::Point(300, 200), platform::Point(500, 200), {5, 5, 5, 5});
  EXPECT_NEAR(editor->camera()->z(), z0 - 3 * 0.4, 1e-9);
  ASSERT_EQ(cameraMoves().size(), 1u);
  EXPECT_NEAR(cameraMoves()[0]->arg().at(2).toNumber(), editor->camera()->z() / tarvine::MxGlobal::sceneDepth, 1e-12);
  // Closing: each change raises it by 0.4.
  double z1 = editor->camera()->z();
  pinch(platform::Point(300, 200), platform::Point(500, 200), {-5, -5, -5});
  EXPECT_NEAR(editor->camera()->z(), z1 + 2 * 0.4, 1e-9);
  EXPECT_EQ(cameraMoves().size(), 1u);
}

TEST_F(EditorTouch, PinchScalesTheSelectedCharacter) {
  auto c = addCharacter();
  ASSERT_TRUE(c);
  tap(partPoint(*c));
  ASSERT_EQ(editor->selected(), c);
  double scale0 = c->scale(), z0 = editor->camera()->z();
  platform::Point body = partPoint(*c);
  pinch(body, platform::Point(body.x + 100, body.y), {10, 10, 10});
  EXPECT_GT(c->scale(), scale0);
  EXPECT_EQ(editor->camera()->z(), z0);
  auto r = openRecord(c->alias());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->scale, c->scale());
  EXPECT_EQ(endRecord(c->alias())->scale, c->scale());
}

TEST_F(EditorTouch, CloneDragSetsTheStartOfTheWalk) {
  auto c = addCharacter();
  ASSERT_TRUE(c);
  auto plays = statements(c->alias(), std::string("play"));
  ASSERT_EQ(plays.size(), 1u);
  // A walk without a target: only the notification.
  events.clear();
  editor->showCloneBundle(c);
  EXPECT_EQ(notifies(Editor::NOTIFY_TYPE_CLONE_SELECTED), 1u);
  EXPECT_FALSE(editor->selectedClone());
  // With a target: the clone stands at the start placement.
  plays[0]->arg().setAt(2, Value::map({{"x", Value(0.8)}, {"y", Value(0.5)}, {"z", Value(0)}}));
  editor->showCloneBundle(c);
  auto clone = editor->selectedClone();
  ASSERT_TRUE(clone);
  EXPECT_EQ(clone->alias(), tarvine::Text(*c->id() + "_clone"));
  EXPECT_EQ(clone->id(), clone->alias());
  EXPECT_EQ(clone->alpha(), 0.7);
  EXPECT_EQ(clone->getConstraintValue("cloneOwner").as<tarvine::MxBundle>(), c);
  EXPECT_FALSE(clone->members.empty());  // drawn like its owner
  // Dropping it moves the character's start there.
  clone->setX(clone->x() + 120);
  editor->onBundleClonePanEnd(clone);
  EXPECT_FALSE(clone->exists());
  auto r = openRecord(c->alias());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->x, MathUtil::floor(clone->x() / tarvine::MxGlobal::sceneWidth, 10000));
  EXPECT_EQ(c->x(), clone->x());
  EXPECT_EQ(editor->execStepItemInfoTem()->status, StepItemInfo::STATUS_UPDATED);
}

TEST_F(EditorTouch, TouchEditsSaveAndReadBack) {
  auto c = addCharacter();
  ASSERT_TRUE(c);
  tap(partPoint(*c));
  drag(partPoint(*c), {{50, 0}, {25, 15}});
  drag(empty(), {{0, 50}, {0, 12}});
  auto r = openRecord(c->alias());
  ASSERT_TRUE(r);
  double x = r->x, y = r->y;
  double cameraY = cameraMoves().at(0)->arg().at(1).toNumber();
  ASSERT_TRUE(editor->save());
  std::string text = editor->textBuffer()->toString();
  editor->dispose();
  editor->removeFromParent();
  editor = makeEditor();
  editor->loadLocal(Value::map());
  ASSERT_TRUE(advanceUntil([&] { return count(tarvine::Player::EVENT_TYPE_LOAD_COMPLETE) > 0; }));
  editor->gotoStep(0);
  frames(2);
  auto again = openRecord(c->alias());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->x, x);
  EXPECT_EQ(again->y, y);
  ASSERT_EQ(cameraMoves().size(), 1u);
  EXPECT_EQ(cameraMoves()[0]->arg().at(1).toNumber(), cameraY);
  auto replayed = editor->context().get(*c->alias()).as<tarvine::MxBundle>();
  ASSERT_TRUE(replayed);
  EXPECT_NEAR(replayed->x(), MathUtil::round(x * tarvine::MxGlobal::sceneWidth, 10), 0.05);
  ASSERT_TRUE(editor->save());
  EXPECT_EQ(editor->textBuffer()->toString(), text);
}

}  // namespace editortest
