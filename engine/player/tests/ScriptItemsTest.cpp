/*
 * Checks a list of play-script statements that has a cursor, lookups by pattern, editing and
 * appending, and then how a single statement copies its arguments. Statements are handled as
 * shared pointers, and the list hands back the very objects it was given, so most comparisons are
 * by identity. The same helper builds statements and search patterns, since a pattern is a
 * statement with some fields left unset. The fixture's six statements stand at fixed places, and
 * the expected numbers in the tests are counted from them.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/model/NullReferenceError.h"
#include "engine/player/ScriptItems.h"
#include "engine/player/StepItemInfo.h"
#include "engine/player/tests/ScriptTestUtil.h"
#include "platform/core/ByteArray.h"

namespace tarvine {
namespace {

using platform::Value;

// Fields passed as nullopt stay unset. In a statement that means the part is absent; in a pattern
// it means that the field sets no condition.
PlayScriptItemRef make(std::optional<std::string> variable, std::optional<std::string> object = std::nullopt,
                       std::optional<std::string> fun = std::nullopt,
                       std::optional<std::string> property = std::nullopt) {
  auto item = std::make_shared<PlayScriptItem>();
  item->variable = std::move(variable);
  item->object = std::move(object);
  item->fun = std::move(fun);
  item->property = std::move(property);
  return item;
}

// S, B1.play, B1.x=, S, B2.play, px=B1.x
class ScriptItemsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto item :
         {make("S"), make(std::nullopt, "B1", "play"), make(std::nullopt, "B1", std::nullopt, "x"), make("S"),
          make(std::nullopt, "B2", "play"), make("px", "B1", std::nullopt, "x")})
      list.appendItem(item);
  }
  // Compares pointers, so an equal but separate statement is not found and gives -1.
  int indexOf(const PlayScriptItemRef& item) const {
    for (int i = 0; i < list.length(); ++i)
      if (list.getItemByIndex(i) == item) return i;
    return -1;
  }
  ScriptItems list;
};

TEST(ScriptItemsEmpty, CursorOperationsAnswerNull) {
  ScriptItems list;
  EXPECT_EQ(list.firstItem(), nullptr);
  EXPECT_EQ(list.currentItem(), nullptr);
  EXPECT_EQ(list.getfirstItem(), nullptr);
  EXPECT_EQ(list.getlastItem(), nullptr);
  EXPECT_EQ(list.lastItem(), nullptr);
  // At -1 the cursor stands before the first place, which is why the nextItem after the append
  // answers the new item at 0 instead of stepping past it.
  EXPECT_EQ(list.cursor(), -1);
  auto item = list.appendItem(make("S"));
  EXPECT_EQ(list.nextItem(), item);
  EXPECT_EQ(list.nextItem(), nullptr);
  EXPECT_EQ(list.cursor(), 1);
}

TEST_F(ScriptItemsTest, Cursor) {
  EXPECT_EQ(list.length(), 6);
  EXPECT_EQ(list.currentItem(), list.getItemByIndex(0));
  EXPECT_EQ(list.nextItem(), list.getItemByIndex(1));
  EXPECT_EQ(list.goItem(4), list.getItemByIndex(4));
  // A target outside 0 to 5 answers null and leaves the cursor where it was, at 4.
  EXPECT_EQ(list.goItem(6), nullptr);
  EXPECT_EQ(list.goItem(-1), nullptr);
  EXPECT_EQ(list.cursor(), 4);
  // This moves the cursor to 5. The two nextItem calls after it find nothing but still step on, to
  // 6 and then 7, so the cursor can run past the end.
  EXPECT_EQ(list.lastItem(), list.getItemByIndex(5));
  EXPECT_EQ(list.nextItem(), nullptr);
  EXPECT_EQ(list.nextItem(), nullptr);
  EXPECT_EQ(list.cursor(), 7);
  EXPECT_EQ(list.firstItem(), list.getfirstItem());
  EXPECT_EQ(list.getlastItem(), list.getItemByIndex(5));
  // Removing statements does not move the cursor.
  list.goItem(3);
  list.deleteItemByIndex(0);
  // The cursor is a position and not tied to a statement: place 3 now holds what stood at 4 before
  // the removal.
  EXPECT_EQ(list.cursor(), 3);
}

TEST_F(ScriptItemsTest, PatternLookups) {
  struct Case {
    PlayScriptItemRef pattern;
    std::vector<int> matches;
  } cases[] = {
      {make("S"), {0, 3}},
      {make(std::nullopt, "B1"), {1, 2, 5}},
      {make(std::nullopt, std::nullopt, "play"), {1, 4}},
      {make(std::nullopt, "B1", std::nullopt, "x"), {2, 5}},
      {make("px", "B1", "", "x"), {5}},
      {make("", "", "", ""), {0, 1, 2, 3, 4, 5}},
      {make(std::nullopt), {0, 1, 2, 3, 4, 5}},
      {make(std::nullopt, "B3"), {}},
  };
  for (const auto& c : cases) {
    auto found = list.queryItems(c.pattern.get());
    std::vector<int> got;
    for (const auto& item : *found) got.push_back(indexOf(item));
    EXPECT_EQ(got, c.matches) << test::describe(*c.pattern);
    // getItem must agree with queryItems: it answers the first match, or null where the query
    // gives an empty list.
    EXPECT_EQ(list.getItem(c.pattern.get()),
              c.matches.empty() ? nullptr : list.getItemByIndex(c.matches.front()));
  }
  auto step = make("S");
  // Searches forward from the first index up to but not including the second. The steps stand at 0
  // and 3, so the range 1 to 3 further down finds nothing. A start of -5 counts as 0, and an end
  // beyond the list is allowed.
  EXPECT_EQ(list.findItem(step.get(), 1, 6), list.getItemByIndex(3));
  EXPECT_EQ(list.findItem(step.get(), -5, 1), list.getItemByIndex(0));
  EXPECT_EQ(list.findItem(step.get(), 4, 100), nullptr);
  EXPECT_EQ(list.findItem(step.get(), 1, 3), nullptr);
  // Searches backward from the first index down to the second, both included, so 3 to 3 finds the
  // step at 3 while 2 to 1 misses the one at 0. A start of -1 means the last statement.
  EXPECT_EQ(list.lastItemOfItem(step.get(), -1, 0), list.getItemByIndex(3));
  EXPECT_EQ(list.lastItemOfItem(step.get(), 2, 0), list.getItemByIndex(0));
  EXPECT_EQ(list.lastItemOfItem(step.get(), 2, 1), nullptr);
  EXPECT_EQ(list.lastItemOfItem(step.get(), 3, 3), list.getItemByIndex(3));
  EXPECT_EQ(list.getItem(nullptr), nullptr);
  EXPECT_EQ(list.findItem(nullptr), nullptr);
  EXPECT_EQ(list.lastItemOfItem(nullptr), nullptr);
  // A null pattern gives a null list here, not an empty one, so a caller has to check before using
  // the result.
  EXPECT_EQ(list.queryItems(nullptr), nullptr);
}

TEST_F(ScriptItemsTest, Editing) {
  auto extra = make("E");
  // The index must be that of an existing statement. With six statements 6 is refused, so adding
  // at the end is left to appendItem.
  EXPECT_EQ(list.insertItem(6, extra), nullptr);
  EXPECT_EQ(list.insertItem(-1, extra), nullptr);
  EXPECT_EQ(list.insertItem(1, extra), extra);
  EXPECT_EQ(indexOf(extra), 1);
  EXPECT_EQ(list.length(), 7);

  auto replacement = make("R");
  auto old = list.getItemByIndex(2);
  EXPECT_EQ(list.changeItem(2, replacement), replacement);
  EXPECT_EQ(list.changeItem(7, replacement), nullptr);
  // The old statement was replaced at index 2, so it is no longer in the list and there is nothing
  // to delete.
  EXPECT_EQ(list.deleteItem(old), nullptr);

  // Identity, not equality.
  EXPECT_EQ(list.deleteItem(make("E")), nullptr);
  EXPECT_EQ(list.deleteItem(extra), extra);
  EXPECT_EQ(list.deleteItemByIndex(10), nullptr);
  EXPECT_EQ(list.deleteItemByIndex(0)->variable, "S");
  EXPECT_EQ(list.length(), 5);

  auto pattern = make(std::nullopt, "B1");
  auto removed = list.deleteItems(pattern.get());
  // What is left is R, B1.x=, S, B2.play, px=B1.x. The two with object B1 go; B1.play had already
  // been replaced by R.
  EXPECT_EQ(removed->size(), 2u);
  EXPECT_EQ(list.queryItems(pattern.get())->size(), 0u);
  // Unlike the lookups, deleting with a null pattern throws.
  EXPECT_THROW(list.deleteItems(nullptr), NullReferenceError);
}

TEST_F(ScriptItemsTest, AppendRangesAndSharing) {
  ScriptItems other;
  // Both ends are included, so 1 to 2 appends two statements. An end of -1 means the last one, so
  // 4 to -1 adds two more, and a range that runs backward, such as 3 to 2, adds nothing.
  other.appendScriptItems(list, 1, 2);
  EXPECT_EQ(other.length(), 2);
  EXPECT_EQ(other.getItemByIndex(0), list.getItemByIndex(1));
  other.appendScriptItems(list, 4, -1);
  EXPECT_EQ(other.length(), 4);
  other.appendScriptItems(list, 3, 2);
  EXPECT_EQ(other.length(), 4);
  EXPECT_THROW(other.appendScriptItems(list, 2, 6), std::out_of_range);
  EXPECT_THROW(other.appendScriptItems(list, -1, 2), std::out_of_range);
  // Appending a list to itself doubles it from 6 to 12. The end of the range must be settled
  // before the first append, or the loop would chase its own growth.
  list.appendScriptItems(list, 0, -1);
  EXPECT_EQ(list.length(), 12);

  // A list given to the constructor or to reset is shared with the caller.
  auto shared = std::make_shared<PlayScriptItemList>();
  ScriptItems a(shared);
  a.appendItem(make("S"));
  EXPECT_EQ(shared->size(), 1u);
  other.goItem(2);
  // From here both lists work on the same vector, and the cursor set to 2 just before goes back to
  // 0.
  other.reset(shared);
  EXPECT_EQ(other.cursor(), 0);
  shared->push_back(make("T"));
  EXPECT_EQ(other.length(), 2);
  EXPECT_EQ(a.length(), 2);
  // Empties the shared vector in place, so the caller and the other list lose their statements
  // too.
  other.clear();
  EXPECT_TRUE(shared->empty());
}

// Setting arguments fills the item's own array, so a reference taken earlier stays valid. Step
// infos, maps and lists are copied, nested ones included, while a byte array is passed on as the
// same object.
TEST(PlayScriptItemArguments, SetterCopiesByKind) {
  PlayScriptItem item;
  Value own = item.arg();
  auto step = std::make_shared<StepItemInfo>();
  Value map = Value::map({{"k", Value::array({1})}});
  Value list = Value::array({2});
  auto bytes = std::make_shared<platform::ByteArray>();
  item.setArg(Value::array({Value(step), map, list, Value(), "t", 3, Value(bytes)}));
  EXPECT_TRUE(item.arg().sameReference(own));
  ASSERT_EQ(item.arg().length(), 7u);
  auto copied = item.arg().at(0).as<StepItemInfo>();
  ASSERT_TRUE(copied);
  EXPECT_NE(copied, step);
  EXPECT_FALSE(item.arg().at(1).sameReference(map));
  EXPECT_FALSE(item.arg().at(1).get("k").sameReference(map.get("k")));
  EXPECT_FALSE(item.arg().at(2).sameReference(list));
  EXPECT_TRUE(item.arg().at(3).isNull());
  EXPECT_TRUE(item.arg().at(6).sameReference(Value(bytes)));

  // Null is ignored, and an item's own array may be passed back to it; after both calls the seven
  // arguments are still there.
  item.setArg(Value(nullptr));
  item.setArg(item.arg());
  EXPECT_EQ(item.arg().length(), 7u);
  EXPECT_THROW(item.setArg(Value("x")), std::invalid_argument);
  // The array is emptied and not replaced, so whoever holds a reference to it sees it become
  // empty.
  item.reset();
  EXPECT_TRUE(item.arg().sameReference(own));
  EXPECT_EQ(item.arg().length(), 0u);
  EXPECT_FALSE(item.variable || item.object || item.fun || item.property);
}

TEST(PlayScriptItemArguments, CloneAndCopyItemShareNothing) {
  PlayScriptItem item;
  item.delay = 2;
  item.variable = "S";
  item.setArg(Value::array({Value(std::make_shared<StepItemInfo>()), Value::array({1})}));
  auto copy = item.clone();
  EXPECT_EQ(test::describe(*copy), test::describe(item));
  EXPECT_FALSE(copy->arg().sameReference(item.arg()));
  EXPECT_NE(copy->arg().at(0).host(), item.arg().at(0).host());
  EXPECT_FALSE(copy->arg().at(1).sameReference(item.arg().at(1)));

  PlayScriptItem other;
  other.setArg(Value::array({9, 9, 9}));
  // The three old arguments are replaced, not added to: the copy ends up with the two of the
  // source.
  other.copyItem(item);
  EXPECT_EQ(test::describe(other), test::describe(item));
  EXPECT_NE(other.arg().at(0).host(), item.arg().at(0).host());
  // Copying an item into itself keeps its arguments.
  other.copyItem(other);
  // Emptying the target before reading the source would lose both arguments here, since they are
  // the same array.
  EXPECT_EQ(other.arg().length(), 2u);
}

}  // namespace
}  // namespace tarvine
