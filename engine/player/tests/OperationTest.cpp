// Edit operations and the undo list each screenplay keeps.

#include <gtest/gtest.h>

#include "engine/player/EditBgMusicOperation.h"
#include "engine/player/OperationType.h"
#include "engine/player/Screenplay.h"

namespace tarvine {
namespace {

// The fixture is built anew for each test, so film starts with an empty undo list. change() runs
// an operation it keeps no hold on and returns the list pointer run() reports: 1 after the first
// change, 2 after the second.
class OperationTest : public ::testing::Test {
 protected:
  ScreenplayRef film = std::make_shared<Screenplay>(std::nullopt, std::nullopt, platform::Value(), nullptr);
  int change(const std::string& music) { return std::make_shared<EditBgMusicOperation>(music)->run(*film); }
  std::string music() const { return film->bgMusic().value_or("<none>"); }
};

TEST_F(OperationTest, MusicChangesUndoAndRedoInOrder) {
  // Set directly and not through an operation, so it adds nothing to the list: the next change
  // still returns 1, and undoing down to 0 stops at m0.
  film->changeBgMusic(std::string("m0"));
  EXPECT_EQ(change("m1"), 1);
  EXPECT_EQ(change("m2"), 2);
  EXPECT_EQ(music(), "m2");
  EXPECT_EQ(Operation::undo(*film), 1);
  EXPECT_EQ(music(), "m1");
  EXPECT_EQ(Operation::undo(*film), 0);
  EXPECT_EQ(music(), "m0");
  EXPECT_EQ(Operation::undo(*film), 0);  // nothing left in effect
  // Undoing moves the pointer and keeps both entries, which is what redo needs.
  EXPECT_EQ(film->operations().length(), 2u);

  EXPECT_EQ(Operation::redo(*film), 1);
  EXPECT_EQ(music(), "m1");
  EXPECT_EQ(Operation::redo(*film), 2);
  EXPECT_EQ(music(), "m2");
  EXPECT_EQ(Operation::redo(*film), 2);  // at the end: nothing
  EXPECT_EQ(film->operations().length(), 2u);

  EXPECT_EQ(Operation::undoTo(5, *film), 2);  // at or above the pointer: nothing
  // One call takes back both changes, m2 to m1 to m0.
  EXPECT_EQ(Operation::undoTo(0, *film), 0);
  EXPECT_EQ(music(), "m0");
}

TEST_F(OperationTest, RunningAfterAnUndoDropsWhatWasUndone) {
  auto first = std::make_shared<EditBgMusicOperation>("m1");
  auto second = std::make_shared<EditBgMusicOperation>("m2");
  first->run(*film);
  second->run(*film);
  EXPECT_EQ(second->type(), OperationType::EDIT_BG_MUSIC);
  EXPECT_EQ(second->alias().substr(0, 1), "O");
  EXPECT_EQ(second->oldId(), "m1");
  Operation::undo(*film);
  // The undo left the pointer at 1, so m3 takes the second place from m2 and the length stays 2.
  EXPECT_EQ(change("m3"), 2);
  EXPECT_EQ(film->operations().length(), 2u);
  EXPECT_EQ(Operation::pointer(*film), 2);
  // The undone operation was disposed.
  EXPECT_EQ(second->type(), "");
  EXPECT_EQ(second->newId(), "");
  EXPECT_EQ(music(), "m3");
  EXPECT_EQ(first->type(), OperationType::EDIT_BG_MUSIC);
}

TEST_F(OperationTest, EachDocumentHasItsOwnListEmptiedWithIt) {
  auto other = std::make_shared<Screenplay>(std::nullopt, std::nullopt, platform::Value(), nullptr);
  auto op = std::make_shared<EditBgMusicOperation>("m1");
  change("m1");
  std::make_shared<EditBgMusicOperation>("x")->run(*other);
  EXPECT_EQ(Operation::undo(*other), 0);
  EXPECT_EQ(other->bgMusic(), std::string(""));  // back to "no music"
  EXPECT_EQ(music(), "m1");                      // the first document is untouched
  EXPECT_EQ(Operation::pointer(*film), 1);

  // op is kept in a local so that its emptied type can still be read after the film has disposed
  // its list.
  op->run(*film);
  film->dispose();
  EXPECT_EQ(film->operations().length(), 0u);
  EXPECT_EQ(Operation::pointer(*film), 0);
  EXPECT_EQ(op->type(), "");
  EXPECT_EQ(Operation::undo(*film), 0);
}

}  // namespace
}  // namespace tarvine
