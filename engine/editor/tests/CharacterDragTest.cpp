// The character drag on a new film with one character: a drag (the editor's
// pan and pinch operations, which the touch editing calls) draws the
// character without its perspective shift while it lasts, and its end is
// written into the open step according to what the character plays there:
// nothing final (its new place), a final walk (the walk's target, the
// character back at its start), or a final action in place (its start
// place); the drag clone moves where a walk starts.

#include "engine/editor/tests/EditorStageFixture.h"

namespace editortest {

using platform::Value;
using tarvine::Editor;
using tarvine::MathUtil;
using tarvine::MxGlobal;

class CharacterDragTest : public EditorStage {
 protected:
  void SetUp() override {
    EditorStage::SetUp();
    ASSERT_TRUE(add(sg::CHARACTER_IDS[0]));
    frames(2);
    c = selectedBundle();
    ASSERT_TRUE(c);
    editor->setSelected(nullptr);
    events.clear();
  }
  // The character plays a final copy of that action (under a new id) in the open step.
  tarvine::PlayScriptItemRef playFinal(const char* actionId, const std::string& id) {
    auto action = editor->assetsManager()->getAnimInfo(actionId);
    EXPECT_TRUE(action);
    if (!action) return nullptr;
    auto finalAction = action->clone();
    finalAction->id = id;
    finalAction->finality = true;
    editor->assetsManager()->addAnimInfo(id, finalAction);
    EXPECT_TRUE(add(id, Value::map({{"objectId", Value(*c->id())}, {"alias", Value(*c->alias())}})));
    auto plays = statements(c->alias(), std::string("play"));
    return plays.empty() ? nullptr : plays.back();
  }
  // A drag of dx stage pixels through the editor's drag operations.
  void dragBy(double dx) {
    editor->onBundlePinchBegan(c);
    c->setX(c->x() + dx);
    editor->onBundlePanEnded(nullptr, c);
  }
  static double factor(double pixels, double unit) { return MathUtil::floor(pixels / unit, 10000); }

  std::shared_ptr<tarvine::MxBundle> c;
};

TEST_F(CharacterDragTest, ADragDrawsTheCharacterWithoutItsPerspectiveShift) {
  const double x0 = c->x(), y0 = c->y();
  const double s = c->cameraScale();
  const tarvine::MxPoint& center = editor->camera()->center();
  editor->onBundlePinchBegan(c);
  EXPECT_TRUE(c->isDragging);
  EXPECT_NEAR(c->x(), x0 + (center.x - x0) * (1 - s), 1e-9);
  EXPECT_NEAR(c->y(), y0 + (center.y - y0) * (1 - s), 1e-9);
  // Ended where it began: the shift is taken back out.
  editor->onBundlePanEnded(nullptr, c);
  EXPECT_FALSE(c->isDragging);
  EXPECT_NEAR(c->x(), x0, 1e-6);
  EXPECT_NEAR(c->y(), y0, 1e-6);
}

TEST_F(CharacterDragTest, TheEndOfADragIsWrittenByWhatTheCharacterPlays) {
  // Nothing final: the drop is the character's new place, in both records.
  dragBy(120);
  auto r = openRecord(c->alias());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->x, factor(c->x(), MxGlobal::sceneWidth));
  EXPECT_EQ(endRecord(c->alias())->x, r->x);
  EXPECT_EQ(editor->selected(), c);
  EXPECT_EQ(editor->selectedState(), Editor::SELECTED_STATE_TOUCH);
  EXPECT_EQ(notifies(Editor::NOTIFY_TYPE_SELECTED_TOUCH), 1u);
  EXPECT_EQ(editor->execStepItemInfoTem()->status, tarvine::StepItemInfo::STATUS_UPDATED);

  // A final walk: the drop is its target; the character walks again from its start.
  auto walk = playFinal(sg::LOOPED_ACTION_ID, "930000000000000000077");
  ASSERT_TRUE(walk);
  const double startX = r->x;
  edits = 0;
  dragBy(150);
  Value target = walk->arg().at(2);
  ASSERT_TRUE(target.isMap());
  EXPECT_GT(target.get("x").toNumber(), startX);
  EXPECT_EQ(r->x, startX);
  EXPECT_GT(walk->delay, 0);
  EXPECT_GE(edits, 1);
}

TEST_F(CharacterDragTest, TheCloneMovesWhereTheWalkStarts) {
  auto walk = statements(c->alias(), std::string("play"));
  ASSERT_EQ(walk.size(), 1u);
  walk[0]->arg().setAt(2, Value::map({{"x", Value(0.8)}, {"y", Value(0.5)}, {"z", Value(0)}}));
  editor->showCloneBundle(c);
  auto clone = editor->selectedClone();
  ASSERT_TRUE(clone);
  EXPECT_EQ(clone->alpha(), 0.7);
  // Dragging the clone (its pan ends through the editor's pan end) moves the start.
  clone->setX(clone->x() + 90);
  editor->onBundlePanEnded(nullptr, clone);
  EXPECT_FALSE(clone->exists());
  auto r = openRecord(c->alias());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->x, factor(clone->x(), MxGlobal::sceneWidth));
  EXPECT_EQ(c->x(), clone->x());
}

}  // namespace editortest
