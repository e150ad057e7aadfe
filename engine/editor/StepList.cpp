/*
 * Edits a film kept as one flat list of statements, cut into steps by step statements whose
 * positions stand in a second list. A step's length and end stage are stored in the step statement
 * after it, so adding, removing or replacing a step means handing these values to a neighbour. A
 * splice leaves later positions stale; the edits therefore look up their statements first and
 * rebuild the positions afterwards, except that an append extends them directly. A paste works on
 * clones of the buffer and fills an empty step, goes in before another step, or takes the last
 * step's place.
 */
#include "engine/editor/StepList.h"

#include <cmath>
#include <stdexcept>

#include "engine/foundation/StringUtil.h"

namespace tarvine {

using platform::Value;

struct StepList::Copied {
  PlayScriptItemRef head;                  // a clone of the copied step statement
  std::shared_ptr<StepItemInfo> headInfo;  // its record
  PlayScriptItemList middle;               // clones of the copied statements
  double length = 0;                       // the pasted step's length
  std::shared_ptr<StepItemInfo> tail;      // the end stage of the copied step
};

PlayScriptItemRef StepList::stepItem(int i) const {
  if (i < 0 || i >= stepTotal()) return nullptr;
  return stack_.getItemByIndex(steps_[i]);
}

std::shared_ptr<StepItemInfo> StepList::recordOf(const PlayScriptItemRef& item) {
  if (!item || !item->isStep() || item->arg().length() < 1) return nullptr;
  return item->arg().at(0).as<StepItemInfo>();
}

std::shared_ptr<StepItemInfo> StepList::record(int i) const {
  return recordOf(stepItem(i));
}

PlayScriptItemList StepList::stepStatements(int i) const {
  PlayScriptItemList out;
  if (i < 0 || i >= stepTotal()) return out;
  // The last step has no step statement after it, so its range runs to the end of the list and
  // takes in finality.
  const int end = i + 1 < stepTotal() ? steps_[i + 1] : stack_.length();
  for (int k = steps_[i] + 1; k < end; ++k)
    if (auto item = stack_.getItemByIndex(k)) out.push_back(item);
  return out;
}

void StepList::freshSteps(int start) {
  if (!(start == 0 || (start > 0 && start < stepTotal()))) return;
  // The scan begins at the old position of S(start), so that entry and those before it must still
  // be right. With S at 0, 3 and 5, writing four statements into step 0 and calling freshSteps(0)
  // finds S at 0, 5 and 7.
  const int from = start < stepTotal() ? steps_[start] : 0;
  steps_.resize(start);
  for (int k = from; k < stack_.length(); ++k)
    if (stack_.getItemByIndex(k)->isStep()) steps_.push_back(k);
}

double StepList::largestDelay(const PlayScriptItemList& items) {
  // Starting at 0 keeps negative delays out as well: 0.5, NaN and 2 give 2, while -1 alone gives
  // 0.
  double largest = 0;
  for (const auto& item : items)
    if (!std::isnan(item->delay) && item->delay > largest) largest = item->delay;
  return largest;
}

PlayScriptItemRef StepList::stepStatement(const std::shared_ptr<StepItemInfo>& record) {
  auto item = std::make_shared<PlayScriptItem>();
  item->variable.emplace(PlayScriptItem::VARIABLE_STEP);
  item->arg().push(Value(record));
  return item;
}

PlayScriptItemRef StepList::stepFromSnapshot(const StepItemInfo& from, double delay) {
  auto record = std::make_shared<StepItemInfo>();
  record->alias = StringUtil::generateUniqueName();
  record->status = StepItemInfo::STATUS_NONE;
  record->cameraCopyFrom(from.snapshotCamera);
  record->snapshotCameraCopyFrom(from.snapshotCamera);
  record->scenesCopyFrom(from.snapshotScenes);
  record->snapshotScenesCopyFrom(from.snapshotScenes);
  auto item = stepStatement(record);
  item->delay = delay;
  return item;
}

void StepList::insertAt(int index, const PlayScriptItemList& items) {
  auto& list = *stack_.items;
  list.insert(list.begin() + index, items.begin(), items.end());
}

void StepList::removeRange(int first, int end) {
  auto& list = *stack_.items;
  list.erase(list.begin() + first, list.begin() + end);
}

// The start record of S(cur) takes the open record, written as a normal step.
static void writeOpenRecord(StepItemInfo& target, const StepItemInfo& open) {
  // A non-owning pointer: copyFrom only reads it.
  target.copyFrom(std::shared_ptr<const StepItemInfo>(std::shared_ptr<void>(), &open));
  // Whatever status the open record had, the film's record ends as STATUS_NORMAL, so isEmptyStep
  // no longer takes the step for an empty one.
  target.status = StepItemInfo::STATUS_NORMAL;
}

static void takeSnapshot(StepItemInfo& target, const StepItemInfo& from) {
  target.snapshotCameraCopyFrom(from.snapshotCamera);
  target.snapshotScenesCopyFrom(from.snapshotScenes);
}

static void takeStart(StepItemInfo& target, const StepItemInfo& from) {
  target.cameraCopyFrom(from.snapshotCamera);
  target.scenesCopyFrom(from.snapshotScenes);
}

void StepList::confirmAppend(const StepItemInfo& open, const PlayScriptItemList& statements,
                             const StepItemInfo& end, const PlayScriptItemRef& finality) {
  auto last = stack_.getlastItem();
  if (last && last->fun == "finality") stack_.deleteItemByIndex(stack_.length() - 1);
  if (auto record = this->record(stepTotal() - 1)) writeOpenRecord(*record, open);
  for (const auto& item : statements) stack_.appendItem(item);
  auto next = stepFromSnapshot(end, largestDelay(statements));
  // The length is read before the append, so it is the index the new step statement gets.
  steps_.push_back(stack_.length());
  stack_.appendItem(next);
  stack_.appendItem(finality);
}

void StepList::confirmUpdate(int cur, const StepItemInfo& open, const PlayScriptItemList& statements,
                             const StepItemInfo& end) {
  auto record = this->record(cur);
  auto next = stepItem(cur + 1);
  if (!record || !next) return;
  writeOpenRecord(*record, open);
  const int first = steps_[cur] + 1;
  // S(cur + 1) lies just outside the erased range and stays the same object, keeping its alias and
  // start stage; only its delay and snapshot change below.
  removeRange(first, steps_[cur + 1]);
  insertAt(first, statements);
  next->delay = largestDelay(statements);
  takeSnapshot(*recordOf(next), end);
  freshSteps(cur);
}

void StepList::confirmUpdateLast(int cur, const StepItemInfo& open, const PlayScriptItemList& statements,
                                 const StepItemInfo& end) {
  auto record = this->record(cur);
  auto oldLast = this->record(cur + 1);
  if (!record || !oldLast) return;
  writeOpenRecord(*record, open);
  const int first = steps_[cur] + 1;
  // The + 1 removes the old last step statement too, because the last step must also start on the
  // new end stage; only its alias survives. With S(cur) at 4 and the last at 7, indexes 5 to 7 go,
  // two new statements land at 5 and 6, and the renewed step at 7.
  removeRange(first, steps_[cur + 1] + 1);
  insertAt(first, statements);
  auto renewed = stepFromSnapshot(end, largestDelay(statements));
  recordOf(renewed)->alias = oldLast->alias;
  insertAt(first + static_cast<int>(statements.size()), {renewed});
  freshSteps(cur);
}

bool StepList::isEmptyStep(int i) const {
  auto r = record(i);
  return r && r->status == StepItemInfo::STATUS_NONE;
}

int StepList::insertStep(int start) {
  if (start < 0 || start >= stepTotal()) throw std::out_of_range("Invalid insert index!");
  const int last = stepTotal() - 1;
  // Empty steps are not doubled: an empty start is refused and an empty step just before it is
  // reused. The last step is exempt, since confirming leaves it with STATUS_NONE.
  if (isEmptyStep(start) && start != last) return -1;
  if (start > 0 && isEmptyStep(start - 1)) return start - 1;
  auto at = stepItem(start);
  auto atRecord = recordOf(at);
  if (!atRecord) return -1;
  auto record = atRecord->clone();
  record->alias = StringUtil::generateUniqueName();
  record->status = StepItemInfo::STATUS_NONE;
  record->scenesCopyFrom(atRecord->snapshotScenes);
  record->cameraCopyFrom(atRecord->snapshotCamera);
  auto item = stepStatement(record);
  // S(start)'s delay is the length of the step before, so it moves to the new statement and the
  // empty step gets length 0. If step 2 lasts 1.5, inserting at 3 gives the new S(3) 1.5 and the
  // old one, now S(4), 0.
  item->delay = at->delay;
  at->delay = 0;
  insertAt(steps_[start], {item});
  freshSteps(start);
  return start;
}

int StepList::deleteStep(int index) {
  if (index < 0 || index >= stepTotal() - 1) throw std::out_of_range("Invalid delete index!");
  auto gone = stepItem(index);
  auto next = stepItem(index + 1);
  auto goneRecord = recordOf(gone);
  auto nextRecord = recordOf(next);
  if (!goneRecord || !nextRecord) throw std::out_of_range("Invalid delete index!");
  // The deleted statement's delay and snapshot describe what comes before it, which stays, so they
  // replace the values that described the deleted step.
  next->delay = gone->delay;
  takeSnapshot(*nextRecord, *goneRecord);
  // The last step's start stage is the stage the film ends on, so it must fall back to the one
  // before the deleted step.
  if (index == stepTotal() - 2) {
    nextRecord->cameraCopyFrom(goneRecord->snapshotCamera);
    nextRecord->scenesCopyFrom(goneRecord->snapshotScenes);
  }
  removeRange(steps_[index], steps_[index + 1]);
  freshSteps(index);
  return index;
}

int StepList::copyStep(int index, PlayScriptItemList& buffer) const {
  if (index < 0 || index >= stepTotal() - 1) return -1;
  if (isEmptyStep(index) || !record(index)) return -1;
  buffer.clear();
  // S(index + 1) is included because it holds the copied step's end stage. Clearing comes after
  // the refusals, so a refused copy keeps the earlier content.
  for (int k = steps_[index]; k <= steps_[index + 1]; ++k) buffer.push_back(stack_.getItemByIndex(k)->clone());
  return index;
}

StepList::Copied StepList::readBuffer(const PlayScriptItemList& buffer) const {
  Copied c;
  // The buffer must not be empty here; both callers refuse fewer than two statements. Cloning
  // again lets one buffer be pasted repeatedly, while tail still points into the buffer and is
  // only read.
  c.head = buffer.front()->clone();
  c.headInfo = recordOf(c.head);
  for (size_t k = 1; k + 1 < buffer.size(); ++k) c.middle.push_back(buffer[k]->clone());
  c.length = largestDelay(c.middle);
  c.tail = recordOf(buffer.back());
  return c;
}

void StepList::replaceEmpty(int at, Copied& c) {
  auto replaced = stepItem(at);
  auto replacedRecord = recordOf(replaced);
  auto next = stepItem(at + 1);
  // Delay, alias and snapshot belong to the place in the film, so the pasted head inherits them.
  // S(at + 1) must exist to take the length and end stage, and the caller must run freshSteps
  // afterwards.
  c.head->delay = replaced->delay;
  c.headInfo->alias = replacedRecord->alias;
  takeSnapshot(*c.headInfo, *replacedRecord);
  next->delay = c.length;
  takeSnapshot(*recordOf(next), *c.tail);
  const int first = steps_[at];
  removeRange(first, steps_[at + 1]);
  PlayScriptItemList pasted{c.head};
  pasted.insert(pasted.end(), c.middle.begin(), c.middle.end());
  insertAt(first, pasted);
}

int StepList::pasteStep(int start, const PlayScriptItemList& buffer) {
  if (start < 0 || start >= stepTotal()) throw std::out_of_range("Invalid paste index!");
  if (buffer.size() < 2) return -1;
  Copied c = readBuffer(buffer);
  if (!c.headInfo || !c.tail) return -1;
  const int last = stepTotal() - 1;
  int result;
  if (isEmptyStep(start) && start != last) {
    replaceEmpty(start, c);
    result = start;
  } else if (start > 0 && isEmptyStep(start - 1)) {
    // This comes before replaceEmpty, while the position of S(start) is still valid.
    if (start == last) takeStart(*record(start), *c.tail);
    replaceEmpty(start - 1, c);
    result = start - 1;
  } else {
    auto at = stepItem(start);
    auto atRecord = recordOf(at);
    // The head takes S(start)'s old values before they are overwritten. Pasting a step of length 3
    // where S(start) has delay 1 gives the head 1 and S(start) 3.
    c.head->delay = at->delay;
    c.headInfo->alias = StringUtil::generateUniqueName();
    takeSnapshot(*c.headInfo, *atRecord);
    at->delay = c.length;
    takeSnapshot(*atRecord, *c.tail);
    if (start == last) takeStart(*atRecord, *c.tail);
    PlayScriptItemList pasted{c.head};
    pasted.insert(pasted.end(), c.middle.begin(), c.middle.end());
    insertAt(steps_[start], pasted);
    result = start;
  }
  freshSteps(result);
  return result;
}

int StepList::pasteAfterStep(int current, const PlayScriptItemList& buffer, const PlayScriptItemRef& finality) {
  if (current < 0 || current >= stepTotal() || buffer.size() < 2) return -1;
  Copied c = readBuffer(buffer);
  if (!c.headInfo || !c.tail) return -1;
  const int last = stepTotal() - 1;
  if (current >= last - 1) {
    auto lastItem = stepItem(last);
    auto lastRecord = recordOf(lastItem);
    c.head->delay = lastItem->delay;
    c.headInfo->alias = lastRecord->alias;
    takeSnapshot(*c.headInfo, *lastRecord);
    // Everything from the last step on goes, finality included, and is rebuilt below. The head
    // lands on the same index, so steps_[last] is still right for freshSteps.
    removeRange(steps_[last], stack_.length());
    PlayScriptItemList pasted{c.head};
    pasted.insert(pasted.end(), c.middle.begin(), c.middle.end());
    pasted.push_back(stepFromSnapshot(*c.tail, c.length));
    pasted.push_back(finality);
    insertAt(stack_.length(), pasted);
    freshSteps(last);
    return last;
  }
  // Here current is at most last - 2, so S(current + 2) exists and replaceEmpty can also work on
  // current + 1.
  if (isEmptyStep(current)) {
    replaceEmpty(current, c);
    freshSteps(current);
    return current;
  }
  if (!isEmptyStep(current + 1)) {
    auto at = stepItem(current + 1);
    auto atRecord = recordOf(at);
    c.head->delay = at->delay;
    c.headInfo->alias = StringUtil::generateUniqueName();
    takeSnapshot(*c.headInfo, *atRecord);
    at->delay = c.length;
    takeSnapshot(*atRecord, *c.tail);
    PlayScriptItemList pasted{c.head};
    pasted.insert(pasted.end(), c.middle.begin(), c.middle.end());
    insertAt(steps_[current + 1], pasted);
    freshSteps(current);
    return current + 1;
  }
  replaceEmpty(current + 1, c);
  freshSteps(current + 1);
  return current + 1;
}

}  // namespace tarvine
