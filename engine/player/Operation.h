#pragma once
// An edit of a screenplay that can be taken back. run() applies the change
// to the screenplay and records the operation on that screenplay's undo
// list (OperationList); the class operations undo, redo and undoTo walk that
// list. The list belongs to the one document: an operation holds no
// reference to the screenplay, which every call passes in.
//
// Operations are made with std::make_shared (run records the operation
// itself on the list).

#include <memory>
#include <string>

namespace tarvine {

class Screenplay;

class Operation : public std::enable_shared_from_this<Operation> {
 public:
  // alias: "O" and a unique name; time flag: the engine clock now.
  Operation();
  virtual ~Operation() = default;
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;

  // Alias and type become "", the time flag 0.
  virtual void dispose();
  // Takes the change back; nothing in the base.
  virtual void back(Screenplay& screenPlay);
  // Applies the change (in a subclass), then records this operation at the
  // list's pointer, disposing and dropping every undone operation above it.
  // Returns the new pointer.
  virtual int run(Screenplay& screenPlay);

  const std::string& alias() const { return mAlias; }
  const std::string& type() const { return mType; }
  double timeFlag() const { return mTime; }

  // The number of operations in effect on the screenplay's list.
  static int pointer(const Screenplay& screenPlay);
  // Takes back the last operation in effect; 0 and nothing when there is none.
  static int undo(Screenplay& screenPlay);
  // undo while the pointer is above p.
  static int undoTo(int p, Screenplay& screenPlay);
  // Applies the first undone operation again (it is not recorded again).
  static int redo(Screenplay& screenPlay);

  // Applies the change again for redo; nothing in the base.
  virtual void apply(Screenplay& screenPlay);

 protected:
  std::string mAlias;
  std::string mType;
  double mTime = 0;
};

using OperationRef = std::shared_ptr<Operation>;

}  // namespace tarvine
