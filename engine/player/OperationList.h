#pragma once
// The undo list of one screenplay: the recorded operations in order and a
// pointer, the number of operations in effect. Entries below the pointer are
// applied; those at and above it have been undone and can be redone until a
// new operation is recorded, which disposes and drops them.

#include <vector>

#include "engine/player/Operation.h"

namespace tarvine {

class OperationList {
 public:
  OperationList() = default;
  OperationList(const OperationList&) = delete;
  OperationList& operator=(const OperationList&) = delete;
  ~OperationList() { clear(); }

  // Stores op at the pointer, moves the pointer past it, disposes (from the
  // last down) and drops every entry above; returns the new pointer.
  int record(const OperationRef& op);
  int pointer() const { return POINTER; }
  size_t length() const { return STACK.size(); }
  const OperationRef& at(size_t i) const { return STACK.at(i); }
  // Moves the pointer down by one and answers the operation it passed, or
  // null when nothing is in effect.
  OperationRef stepBack();
  // Answers the first undone operation and moves the pointer past it, or
  // null when nothing is undone.
  OperationRef stepForward();
  // Disposes every operation and empties the list.
  void clear();

 private:
  std::vector<OperationRef> STACK;
  int POINTER = 0;
};

}  // namespace tarvine
