// The open step on a small film of statements, with a host that keeps the
// film and records what the open step asks of its editor: reading a step into
// the buffers, the buffer edits, closing the step into the one it was read
// from (and not into another), and what a reset and a clear leave.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/editor/Editor.h"
#include "engine/editor/OpenStep.h"
#include "engine/editor/OpenStepHost.h"
#include "engine/editor/StepList.h"
#include "engine/player/ScriptItems.h"
#include "engine/player/StepItemInfo.h"
#include "engine/player/StepSceneInfo.h"

namespace tarvine {
namespace {

using platform::Value;

// A step statement whose record has that alias and start camera x (the
// camera x names a stage here); the snapshot camera x is snap.
PlayScriptItemRef step(const std::string& alias, double start, double snap) {
  auto r = std::make_shared<StepItemInfo>();
  r->alias = alias;
  r->status = StepItemInfo::STATUS_NORMAL;
  r->camera->x = start;
  r->snapshotCamera->x = snap;
  auto scene = std::make_shared<StepSceneInfo>();
  scene->alias = "S1";
  scene->id = "ground";
  r->scenes.push_back(scene);
  r->snapshotScenes.push_back(scene->clone());
  return StepList::stepStatement(r);
}

PlayScriptItemRef call(const std::string& object, const std::string& fun, const Value& args, double delay) {
  auto item = OpenStep::statement(object, fun);
  item->setArg(args);
  item->delay = delay;
  return item;
}

std::string describe(const PlayScriptItem& item) {
  if (item.isStep()) return "S:" + item.arg().at(0).as<StepItemInfo>()->alias.value_or("~");
  return item.object.value_or("") + "." + item.fun.value_or("") + ":" + Value::numberToString(item.delay);
}

std::vector<std::string> describe(const PlayScriptItemList& items) {
  std::vector<std::string> out;
  for (const auto& item : items) out.push_back(describe(*item));
  return out;
}

// Keeps a film of three steps and records what the open step asks for:
//   S(a) A.play:2  S(b) B.play:1  S(z) finality
class FilmHost : public OpenStepHost {
 public:
  FilmHost() {
    for (auto item :
         {step("a", 10, 10), call("A", "play", Value::array({Value("wave")}), 2), step("b", 20, 11),
          call("B", "play", Value::array({Value("run")}), 1), step("z", 30, 21)})
      stack.appendItem(item);
    auto finality = std::make_shared<PlayScriptItem>();
    finality->fun = "finality";
    stack.appendItem(finality);
    filmSteps().freshSteps(0);
  }

  StepList filmSteps() override { return StepList(stack, steps); }
  PlayScriptItemList stepStatementsOf(int p) override { return filmSteps().stepStatements(p); }
  PlayScriptItemList stageStatementsOf(const PlayScriptItemRef&) override {
    return {call("Stage", "build", Value::array(), 0)};
  }
  void clearStage() override { calls.emplace_back("clearStage"); }
  Text currentSceneAlias() const override { return std::string("S1"); }
  std::shared_ptr<MxCamera> editCamera() const override { return nullptr; }
  const std::shared_ptr<AssetManager>& editAssets() const override { return assets; }
  const std::shared_ptr<MxBundle>& selectedClone() const override { return clone; }
  void hideClone() override { calls.emplace_back("hideClone"); }
  void clearSelection() override { calls.emplace_back("clearSelection"); }
  void edited() override { calls.emplace_back("edited"); }
  void dispatchEditorNotify(const Value& data) override { notices.push_back(data); }
  void resetStepStack() override {
    calls.emplace_back("resetStepStack");
    open->resetStepStack();
  }
  int deleteStep(int index) override {
    calls.push_back("deleteStep " + std::to_string(index));
    return filmSteps().deleteStep(index);
  }
  void addMaterial(const std::string& id, const Value&) override { calls.push_back("addMaterial " + id); }
  void deleteBundleSnapshot(const std::shared_ptr<MxBundle>& b) override { open->deleteBundleSnapshot(b); }
  void updateBundleSnapshot(const std::shared_ptr<MxBundle>& b) override { open->updateBundleSnapshot(b); }
  void updateBundleSnapshotPoint(const std::shared_ptr<MxBundle>& b, const MxPoint& p) override {
    open->updateBundleSnapshotPoint(b, p);
  }
  void updateBundleSnapshotAnim(const std::shared_ptr<MxBundle>& b, const Value& a, bool isMain) override {
    open->updateBundleSnapshotAnim(b, a, isMain);
  }
  void updateCameraSnapshot(const std::shared_ptr<MxCamera>& c) override { open->updateCameraSnapshot(c); }

  std::vector<std::string> film() const { return describe(*stack.items); }

  ScriptItems stack;
  std::vector<int> steps;
  std::shared_ptr<AssetManager> assets;
  std::shared_ptr<MxBundle> clone;
  std::vector<std::string> calls;
  std::vector<Value> notices;
  OpenStep* open = nullptr;
};

class OpenStepTest : public ::testing::Test {
 protected:
  OpenStepTest() { host.open = &open; }
  FilmHost host;
  OpenStep open{host};
};

TEST_F(OpenStepTest, ReadStepFillsTheBuffersFromTheFilm) {
  // Nothing is open after construction.
  EXPECT_FALSE(open.isOpenStep(0));
  EXPECT_FALSE(open.buffersMatchOpenStep());

  open.readStep(0);
  EXPECT_TRUE(open.isOpenStep(0));
  EXPECT_FALSE(open.isOpenStep(1));
  EXPECT_EQ(open.currentEditStep(), 0);
  EXPECT_TRUE(open.buffersMatchOpenStep());
  // The open record is step a's, the end record the next step's; the
  // statements are copies, not the film's own.
  EXPECT_EQ(open.openRecord()->alias, "a");
  EXPECT_EQ(open.endRecord()->alias, "b");
  EXPECT_EQ(describe(*open.statements().items), std::vector<std::string>{"A.play:2"});
  EXPECT_NE(open.statements().getItemByIndex(0), host.stack.getItemByIndex(1));
  EXPECT_EQ(host.calls, (std::vector<std::string>{"resetStepStack", "clearStage"}));
  ASSERT_EQ(host.notices.size(), 1u);
  EXPECT_EQ(host.notices[0].get("type").str(), Editor::NOTIFY_TYPE_STEP_SCENE_BACKGROUND_CHANGED);
  EXPECT_TRUE(host.notices[0].get("changed").truthy());  // step 0 always starts a background
  EXPECT_EQ(open.currentStepTemDealy(), 2);
  const Value actions = open.getCurStepActionsByAlias("A");
  ASSERT_EQ(actions.length(), 1);
  EXPECT_EQ(actions.at(0).str(), "wave");

  // The last step is its own end record and has no statements in the buffer.
  open.readStep(2);
  EXPECT_EQ(open.openRecord()->alias, "z");
  EXPECT_EQ(open.endRecord()->alias, "z");
  EXPECT_TRUE(open.statements().items->empty());
  EXPECT_FALSE(host.notices.back().get("changed").truthy());  // same scene id as the step before

  // Played as a step: the start stage from the open record, then the statements.
  open.readStep(1);
  EXPECT_EQ(describe(*open.getStepStack()->items), (std::vector<std::string>{"Stage.build:0", "B.play:1"}));
}

TEST_F(OpenStepTest, BufferEditsReplaceAppendAndRemoveStatements) {
  open.readStep(0);
  open.putStatement(*call("A", "play", Value::array({Value("jump")}), 4));  // replaces A.play
  open.putStatement(*call("Camera", "moveTo", Value::array(), 1));          // appended
  EXPECT_EQ(describe(*open.statements().items), (std::vector<std::string>{"A.play:4", "Camera.moveTo:1"}));
  EXPECT_EQ(open.currentStepTemDealy(), 4);
  EXPECT_TRUE(open.removeStatement(OpenStep::statement("Camera", "moveTo")));
  EXPECT_FALSE(open.removeStatement(OpenStep::statement("Camera", "moveTo")));
  EXPECT_EQ(describe(*open.statements().items), std::vector<std::string>{"A.play:4"});
  // Nothing of it is in the film until the step is closed.
  EXPECT_EQ(host.film()[1], "A.play:2");

  EXPECT_EQ(open.openRecord()->status, StepItemInfo::STATUS_NORMAL);
  open.markUpdated();
  open.markEndUpdated();
  EXPECT_EQ(open.openRecord()->status, StepItemInfo::STATUS_UPDATED);
  EXPECT_EQ(open.endRecord()->status, StepItemInfo::STATUS_UPDATED);
}

TEST_F(OpenStepTest, ConfirmWritesTheBuffersIntoTheStepTheyWereReadFrom) {
  struct Case {
    const char* name;
    int read;
    int expectedFlag;
  };
  for (const Case& c :
       {Case{"a step before the last two: updated", 0, Editor::OPERATION_FLAG_UPDATE},
        Case{"the step before the last: updated with the last", 1, Editor::OPERATION_FLAG_UPDATE_LAST},
        Case{"the last step: appended", 2, Editor::OPERATION_FLAG_APPEND}}) {
    SCOPED_TRACE(c.name);
    FilmHost film;
    OpenStep step(film);
    film.open = &step;
    step.readStep(c.read);
    step.putStatement(*call("Q", "say", Value::array(), 3));
    step.markUpdated();
    step.confirm();
    EXPECT_EQ(step.operationFlag(), c.expectedFlag);
    EXPECT_EQ(describe(film.filmSteps().stepStatements(c.read)).back(), "Q.say:3");
  }

  // An unchanged step is not written.
  open.readStep(0);
  open.confirm();
  EXPECT_EQ(open.operationFlag(), Editor::OPERATION_FLAG_NONE);

  // Buffers whose step has gone (another alias at its index) are not written anywhere.
  open.readStep(1);
  open.putStatement(*call("Q", "say", Value::array(), 3));
  open.markUpdated();
  host.filmSteps().record(1)->alias = "other";
  const auto before = host.film();
  open.confirm();
  EXPECT_EQ(open.operationFlag(), Editor::OPERATION_FLAG_NONE);
  EXPECT_EQ(host.film(), before);

  // A step marked for deletion is deleted through the editor.
  open.readStep(0);
  open.openRecord()->status = StepItemInfo::STATUS_PREDELETE;
  open.confirm();
  EXPECT_EQ(open.operationFlag(), Editor::OPERATION_FLAG_DELETE);
  EXPECT_EQ(host.calls.back(), "deleteStep 0");
}

TEST_F(OpenStepTest, ResetAndClearCloseTheOpenStep) {
  open.readStep(1);
  open.endRecord()->status = StepItemInfo::STATUS_UPDATED;
  open.resetStepStack();
  EXPECT_FALSE(open.isOpenStep(1));
  EXPECT_EQ(open.currentEditStep(), 3);  // the step count
  EXPECT_TRUE(open.statements().items->empty());
  EXPECT_EQ(open.openRecord()->status, StepItemInfo::STATUS_NORMAL);
  EXPECT_EQ(open.endRecord()->status, StepItemInfo::STATUS_NORMAL);
  // A step added later at the old index is played from the film, not the buffers.
  EXPECT_FALSE(open.buffersMatchOpenStep());

  open.readStep(1);
  host.calls.clear();
  open.clear();
  EXPECT_EQ(host.calls, std::vector<std::string>{"resetStepStack"});
  EXPECT_EQ(open.currentEditStep(), 0);
  EXPECT_FALSE(open.isOpenStep(0));
  EXPECT_FALSE(open.openRecord()->alias);
  EXPECT_FALSE(open.endRecord()->alias);
}

}  // namespace
}  // namespace tarvine
