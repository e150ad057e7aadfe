/*
 * Moves a screenplay back and forth through its recorded edits. The list decides which operation
 * is next and shifts its pointer first; only then does back or apply run, so both already see the
 * new pointer.
 */
#include "engine/player/Operation.h"

#include <cmath>

#include "engine/foundation/Ticker.h"
#include "engine/player/AliasType.h"
#include "engine/player/OperationList.h"
#include "engine/player/Screenplay.h"

namespace tarvine {

Operation::Operation() : mAlias(AliasType::createAlias(AliasType::OPERATION)) {
  double now = Ticker::now();
  mTime = std::isnan(now) ? 0 : now;
}

void Operation::dispose() {
  mAlias.clear();
  mType.clear();
  mTime = 0;
}

void Operation::back(Screenplay&) {}

void Operation::apply(Screenplay&) {}

int Operation::run(Screenplay& screenPlay) {
  // The base only records. shared_from_this needs a shared_ptr that already owns the operation,
  // otherwise it throws.
  return screenPlay.operations().record(shared_from_this());
}

int Operation::pointer(const Screenplay& screenPlay) {
  return screenPlay.operations().pointer();
}

int Operation::undo(Screenplay& screenPlay) {
  OperationList& list = screenPlay.operations();
  OperationRef op = list.stepBack();
  if (op) op->back(screenPlay);
  return list.pointer();
}

int Operation::undoTo(int p, Screenplay& screenPlay) {
  // With the pointer at 5 and p = 2, three operations are taken back; a negative p stops at 0.
  OperationList& list = screenPlay.operations();
  while (list.pointer() > p && list.pointer() > 0) undo(screenPlay);
  return list.pointer();
}

int Operation::redo(Screenplay& screenPlay) {
  OperationList& list = screenPlay.operations();
  OperationRef op = list.stepForward();
  if (op) op->apply(screenPlay);
  return list.pointer();
}

}  // namespace tarvine
