/*
 * Keeps undone and applied operations in one vector split by POINTER, which stays between 0 and
 * the vector's size.
 */
#include "engine/player/OperationList.h"

namespace tarvine {

int OperationList::record(const OperationRef& op) {
  if (static_cast<size_t>(POINTER) < STACK.size()) {
    // The undone operation in that place is dropped like the others above.
    if (STACK[POINTER] && STACK[POINTER] != op) STACK[POINTER]->dispose();
    STACK[POINTER] = op;
  } else {
    STACK.push_back(op);
  }
  ++POINTER;
  while (STACK.size() > static_cast<size_t>(POINTER)) {
    if (STACK.back()) STACK.back()->dispose();
    STACK.pop_back();
  }
  return POINTER;
}

OperationRef OperationList::stepBack() {
  if (STACK.empty() || POINTER == 0) return nullptr;
  --POINTER;
  return STACK[POINTER];
}

OperationRef OperationList::stepForward() {
  if (static_cast<size_t>(POINTER) >= STACK.size()) return nullptr;
  return STACK[POINTER++];
}

void OperationList::clear() {
  for (auto it = STACK.rbegin(); it != STACK.rend(); ++it)
    if (*it) (*it)->dispose();
  STACK.clear();
  POINTER = 0;
}

}  // namespace tarvine
