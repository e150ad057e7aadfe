#pragma once
// A film's statements seen as steps, and the step edits that need no stage.
//
// The statements are laid out as S(0), the statements of step 0, S(1), ...,
// S(k), then the statements after the last step statement ("finality" last in
// every film the editor writes). steps[i] is the index of S(i) in the list; a
// step statement (variable "S") carries its step record (StepItemInfo) as its
// one argument, with the stage the step starts from (camera, scenes) and the
// stage the step before ended with (snapshotCamera, snapshotScenes). The
// length of step i is the delay of S(i + 1); the last step's length is 0.
//
// A StepList works on the statement list and the step index list it is given
// (the player's own) for as long as it lives; it keeps no state of its own.
// Every edit leaves steps rebuilt from the first index it changed. Indexes
// outside the allowed ranges throw std::out_of_range with the texts "Invalid
// insert index!", "Invalid delete index!" and "Invalid paste index!" and
// change nothing; refused copies and pastes answer -1 and change nothing.
//
// A step's length written by the edits here is the largest delay among its
// statements (a NaN delay counts as none): the statements of a step all start
// when it starts, so the step lasts as long as the longest of them.

#include <memory>
#include <vector>

#include "engine/player/PlayScriptItem.h"
#include "engine/player/ScriptItems.h"
#include "engine/player/StepItemInfo.h"

namespace tarvine {

class StepList {
 public:
  StepList(ScriptItems& stack, std::vector<int>& steps) : stack_(stack), steps_(steps) {}

  int stepTotal() const { return static_cast<int>(steps_.size()); }
  // S(i), or null when i is not a step or its index is outside the list.
  PlayScriptItemRef stepItem(int i) const;
  // S(i)'s record, or null.
  std::shared_ptr<StepItemInfo> record(int i) const;
  // The step record a step statement carries, or null.
  static std::shared_ptr<StepItemInfo> recordOf(const PlayScriptItemRef& item);
  // The statements of step i (shared, not copied); empty outside 0..stepTotal - 1.
  PlayScriptItemList stepStatements(int i) const;

  // Rebuilds steps from start on by scanning for step statements; nothing
  // unless start is 0 or inside 0..stepTotal - 1.
  void freshSteps(int start);

  // The largest delay of the statements (NaN skipped); 0 when there are none.
  static double largestDelay(const PlayScriptItemList& items);
  // A step statement that starts where `from` ends: its record has a new
  // unique alias, status STATUS_NONE, and both its start stage and its
  // snapshot taken from from's snapshot.
  static PlayScriptItemRef stepFromSnapshot(const StepItemInfo& from, double delay);
  // A step statement over a fresh copy of record (status and alias kept).
  static PlayScriptItemRef stepStatement(const std::shared_ptr<StepItemInfo>& record);

  // Closing the open step (its start record `open`, its statements, the end
  // record `end` whose snapshot is the stage the open step leaves):
  // the open step is the last one: it is written and a new last step follows,
  // then finality;
  void confirmAppend(const StepItemInfo& open, const PlayScriptItemList& statements, const StepItemInfo& end,
                     const PlayScriptItemRef& finality);
  // step cur (before the last two) is rewritten;
  void confirmUpdate(int cur, const StepItemInfo& open, const PlayScriptItemList& statements,
                     const StepItemInfo& end);
  // step cur (the one before the last) is rewritten and the last step renewed.
  void confirmUpdateLast(int cur, const StepItemInfo& open, const PlayScriptItemList& statements,
                         const StepItemInfo& end);

  // An empty step before step start; the index of the step made or reused, or -1.
  int insertStep(int start);
  // Removes step index (never the last) with its statements; the next step
  // keeps the deleted one's start delay and snapshot. Answers index.
  int deleteStep(int index);
  // Fills buffer with clones of S(index), its statements and S(index + 1);
  // answers index, or -1 (last step, an empty step, outside).
  int copyStep(int index, PlayScriptItemList& buffer) const;
  // Pastes the buffer at step start (replacing an empty step there or just
  // before it, else inserting before it); the index of the pasted step, or -1.
  int pasteStep(int start, const PlayScriptItemList& buffer);
  // Pastes the buffer after step current; the index of the pasted step, or -1.
  int pasteAfterStep(int current, const PlayScriptItemList& buffer, const PlayScriptItemRef& finality);

 private:
  struct Copied;
  Copied readBuffer(const PlayScriptItemList& buffer) const;
  bool isEmptyStep(int i) const;
  // Replaces the empty step `at` by the copied step; `next` is the step after it.
  void replaceEmpty(int at, Copied& copied);
  void insertAt(int index, const PlayScriptItemList& items);
  void removeRange(int first, int end);

  ScriptItems& stack_;
  std::vector<int>& steps_;
};

}  // namespace tarvine
