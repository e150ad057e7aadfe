// The step edits on a film's statement list: closing the open step (append,
// update, update of the step before the last), insert, delete, copy and
// paste, with the lengths and stages the following steps get.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "engine/editor/StepList.h"

namespace tarvine {
namespace {

using platform::Value;

// A step record whose start camera x is `start` and whose snapshot camera x
// is `snap` (the camera x names a stage in these tests).
std::shared_ptr<StepItemInfo> record(const std::string& alias, int status, double start, double snap) {
  auto r = std::make_shared<StepItemInfo>();
  r->alias = alias;
  r->status = status;
  r->camera->alias = "Camera";
  r->camera->x = start;
  r->snapshotCamera->alias = "Camera";
  r->snapshotCamera->x = snap;
  auto scene = std::make_shared<StepSceneInfo>();
  scene->alias = "S1";
  r->scenes.push_back(scene);
  r->snapshotScenes.push_back(scene->clone());
  return r;
}

PlayScriptItemRef step(const std::string& alias, int status, double delay, double start, double snap) {
  auto item = StepList::stepStatement(record(alias, status, start, snap));
  item->delay = delay;
  return item;
}

PlayScriptItemRef call(const std::string& object, const std::string& fun, double delay) {
  auto item = std::make_shared<PlayScriptItem>();
  item->object = object;
  item->fun = fun;
  item->delay = delay;
  return item;
}

PlayScriptItemRef finality() {
  auto item = std::make_shared<PlayScriptItem>();
  item->fun = "finality";
  return item;
}

// "S:alias:status:delay:start>snap" for a step, "object.fun:delay" otherwise.
std::string describe(const PlayScriptItem& item) {
  auto num = [](double d) { return Value::numberToString(d); };
  if (item.isStep()) {
    auto r = item.arg().at(0).as<StepItemInfo>();
    return "S:" + r->alias.value_or("~") + ":" + std::to_string(r->status) + ":" + num(item.delay) + ":" +
           num(r->camera->x) + ">" + num(r->snapshotCamera->x);
  }
  return item.object.value_or("") + "." + item.fun.value_or("") + ":" + num(item.delay);
}

class StepListTest : public ::testing::Test {
 protected:
  // Three written steps a, b, c (lengths 2, 3) and the last empty step z:
  //   S(a) A.play:2  S(b) B.play:1 B.walk:3  S(c) C.play:4  S(z) finality
  void SetUp() override {
    for (auto item : {step("a", 1, 0, 10, 10), call("A", "play", 2), step("b", 1, 2, 20, 11), call("B", "play", 1),
                      call("B", "walk", 3), step("c", 1, 3, 30, 21), call("C", "play", 4), step("z", 0, 4, 40, 31),
                      finality()})
      stack.appendItem(item);
    list().freshSteps(0);
  }
  StepList list() { return StepList(stack, steps); }
  std::vector<std::string> film() const {
    std::vector<std::string> out;
    for (const auto& item : *stack.items) out.push_back(describe(*item));
    return out;
  }
  // The step index list matches the step statements.
  void expectStepsConsistent() {
    std::vector<int> expected;
    for (int i = 0; i < stack.length(); ++i)
      if (stack.getItemByIndex(i)->isStep()) expected.push_back(i);
    EXPECT_EQ(steps, expected);
  }
  // An open step's buffers: start record, statements, end record.
  std::shared_ptr<StepItemInfo> open = record("open", StepItemInfo::STATUS_UPDATED, 77, 66);
  std::shared_ptr<StepItemInfo> end = record("end", StepItemInfo::STATUS_UPDATED, 0, 88);

  ScriptItems stack;
  std::vector<int> steps;
};

TEST_F(StepListTest, ReadsStepsStatementsAndLargestDelay) {
  EXPECT_EQ(steps, (std::vector<int>{0, 2, 5, 7}));
  EXPECT_EQ(list().stepTotal(), 4);
  EXPECT_EQ(list().record(1)->alias, "b");
  EXPECT_EQ(list().record(4), nullptr);
  EXPECT_EQ(list().stepStatements(1).size(), 2u);
  EXPECT_EQ(list().stepStatements(3).size(), 1u);  // the last step runs to the end (finality)
  EXPECT_EQ(StepList::largestDelay(list().stepStatements(1)), 3);
  auto nan = call("X", "play", std::nan(""));
  EXPECT_EQ(StepList::largestDelay(PlayScriptItemList{nan}), 0);
  EXPECT_EQ(StepList::largestDelay(PlayScriptItemList{}), 0);
}

TEST_F(StepListTest, ConfirmAppendWritesTheLastStepAndAddsANewEmptyOne) {
  list().confirmAppend(*open, {call("Z", "play", 1.5), call("Camera", "moveTo", 2.5)}, *end, finality());
  EXPECT_EQ(film(), (std::vector<std::string>{"S:a:1:0:10>10", "A.play:2", "S:b:1:2:20>11", "B.play:1", "B.walk:3",
                                              "S:c:1:3:30>21", "C.play:4", "S:open:1:4:77>66", "Z.play:1.5",
                                              "Camera.moveTo:2.5", film().at(10), ".finality:0"}));
  // The new last step starts where the open step ended, its length is the largest delay.
  auto renewed = list().record(4);
  EXPECT_EQ(renewed->status, StepItemInfo::STATUS_NONE);
  EXPECT_NE(renewed->alias, "end");
  EXPECT_EQ(renewed->camera->x, 88);
  EXPECT_EQ(renewed->snapshotCamera->x, 88);
  EXPECT_EQ(list().stepItem(4)->delay, 2.5);
  expectStepsConsistent();
}

TEST_F(StepListTest, ConfirmUpdateRewritesAStepAndTheNextStepsLengthAndSnapshot) {
  list().confirmUpdate(1, *open, {call("Q", "play", 5), call("R", "play", 1)}, *end);
  EXPECT_EQ(film(), (std::vector<std::string>{"S:a:1:0:10>10", "A.play:2", "S:open:1:2:77>66", "Q.play:5",
                                              "R.play:1", "S:c:1:5:30>88", "C.play:4", "S:z:0:4:40>31",
                                              ".finality:0"}));
  expectStepsConsistent();
}

TEST_F(StepListTest, ConfirmUpdateLastRenewsTheLastStepKeepingItsAlias) {
  list().confirmUpdateLast(2, *open, {call("Q", "play", 1)}, *end);
  EXPECT_EQ(film(), (std::vector<std::string>{"S:a:1:0:10>10", "A.play:2", "S:b:1:2:20>11", "B.play:1", "B.walk:3",
                                              "S:open:1:3:77>66", "Q.play:1", "S:z:0:1:88>88", ".finality:0"}));
  expectStepsConsistent();
}

TEST_F(StepListTest, InsertStep) {
  EXPECT_THROW(list().insertStep(-1), std::out_of_range);
  EXPECT_THROW(list().insertStep(4), std::out_of_range);
  // Before step b: an empty step that starts where a ended and has length 0.
  EXPECT_EQ(list().insertStep(1), 1);
  auto made = list().record(1);
  EXPECT_EQ(made->status, StepItemInfo::STATUS_NONE);
  EXPECT_EQ(made->camera->x, 11);
  EXPECT_EQ(list().stepItem(1)->delay, 2);  // the step before keeps its length
  EXPECT_EQ(list().stepItem(2)->delay, 0);  // the empty step lasts 0
  expectStepsConsistent();
  // Next to that empty step: it is reused; before it: refused.
  EXPECT_EQ(list().insertStep(2), 1);
  EXPECT_EQ(list().insertStep(1), -1);
  EXPECT_EQ(list().stepTotal(), 5);
  // Before the last (empty) step: inserted.
  EXPECT_EQ(list().insertStep(4), 4);
  EXPECT_EQ(list().stepTotal(), 6);
}

TEST_F(StepListTest, DeleteStep) {
  EXPECT_THROW(list().deleteStep(3), std::out_of_range);  // never the last step
  EXPECT_THROW(list().deleteStep(-1), std::out_of_range);
  EXPECT_EQ(list().deleteStep(1), 1);
  EXPECT_EQ(film(), (std::vector<std::string>{"S:a:1:0:10>10", "A.play:2", "S:c:1:2:30>11", "C.play:4",
                                              "S:z:0:4:40>31", ".finality:0"}));
  // The step before the last: the last step starts where the deleted one started.
  EXPECT_EQ(list().deleteStep(1), 1);
  EXPECT_EQ(film(), (std::vector<std::string>{"S:a:1:0:10>10", "A.play:2", "S:z:0:2:11>11", ".finality:0"}));
  expectStepsConsistent();
}

TEST_F(StepListTest, CopyStep) {
  PlayScriptItemList buffer;
  EXPECT_EQ(list().copyStep(3, buffer), -1);  // the last step
  EXPECT_EQ(list().copyStep(1, buffer), 1);
  ASSERT_EQ(buffer.size(), 4u);
  EXPECT_EQ(describe(*buffer.front()), "S:b:1:2:20>11");
  EXPECT_EQ(describe(*buffer.back()), "S:c:1:3:30>21");
  EXPECT_NE(buffer[1], stack.getItemByIndex(3));  // clones
  // An empty step is not copied.
  list().insertStep(1);
  buffer.clear();
  EXPECT_EQ(list().copyStep(1, buffer), -1);
  EXPECT_TRUE(buffer.empty());
}

TEST_F(StepListTest, PasteStepInsertsReplacesOrFillsAnEmptyStep) {
  PlayScriptItemList buffer;
  ASSERT_EQ(list().copyStep(1, buffer), 1);  // b: B.play:1, B.walk:3, ends at 21
  EXPECT_THROW(list().pasteStep(4, buffer), std::out_of_range);
  EXPECT_EQ(list().pasteStep(0, {}), -1);

  // At the last step: inserted before it; the last step starts where the copy ended.
  StepList l = list();
  EXPECT_EQ(l.pasteStep(3, buffer), 3);
  auto pasted = l.record(3);
  EXPECT_NE(pasted->alias, "b");
  EXPECT_EQ(pasted->snapshotCamera->x, 31);  // starts where c ended
  EXPECT_EQ(l.stepItem(3)->delay, 4);        // c's length stays c's
  EXPECT_EQ(l.stepItem(4)->delay, 3);        // the pasted step lasts as b did
  EXPECT_EQ(l.record(4)->camera->x, 21);
  EXPECT_EQ(l.record(4)->snapshotCamera->x, 21);
  expectStepsConsistent();

  // An empty step in the middle is replaced, keeping its alias.
  ASSERT_EQ(l.insertStep(1), 1);
  const auto emptyAlias = l.record(1)->alias;
  EXPECT_EQ(l.pasteStep(1, buffer), 1);
  EXPECT_EQ(l.record(1)->alias, emptyAlias);
  EXPECT_EQ(l.record(1)->status, StepItemInfo::STATUS_NORMAL);
  EXPECT_EQ(l.stepStatements(1).size(), 2u);
  EXPECT_EQ(l.stepItem(2)->delay, 3);
  EXPECT_EQ(l.stepTotal(), 6);

  // Just after an empty step: that step is filled.
  ASSERT_EQ(l.insertStep(2), 2);
  EXPECT_EQ(l.pasteStep(3, buffer), 2);
  EXPECT_EQ(l.stepTotal(), 7);
  expectStepsConsistent();
}

TEST_F(StepListTest, PasteAfterStep) {
  PlayScriptItemList buffer;
  ASSERT_EQ(list().copyStep(0, buffer), 0);  // a: A.play:2, ends at 11
  EXPECT_EQ(list().pasteAfterStep(-1, buffer, finality()), -1);
  EXPECT_EQ(list().pasteAfterStep(0, {}, finality()), -1);
  // After step a: inserted before b.
  EXPECT_EQ(list().pasteAfterStep(0, buffer, finality()), 1);
  EXPECT_EQ(list().stepTotal(), 5);
  EXPECT_EQ(list().stepItem(2)->delay, 2);
  expectStepsConsistent();
  // After the step before the last: the last step is replaced and a new one follows.
  auto fin = finality();
  EXPECT_EQ(list().pasteAfterStep(3, buffer, fin), 4);
  EXPECT_EQ(list().stepTotal(), 6);
  EXPECT_EQ(list().record(4)->alias, "z");
  EXPECT_EQ(list().record(5)->status, StepItemInfo::STATUS_NONE);
  EXPECT_EQ(list().record(5)->camera->x, 11);
  EXPECT_EQ(stack.getlastItem(), fin);
  expectStepsConsistent();
}

}  // namespace
}  // namespace tarvine
