#pragma once
// Frees the cycles of arrays and maps that scripts hand to C++ (`o.self = o`,
// `a[0] = a`): shared references alone never free a cycle, so every such
// result would stay in memory after C++ let go of it.
//
// The heap tracks each converted value that holds a cycle, and each array or
// map a script writes into a C++ container (which may close one through
// the live views); a value is tracked once. collect() finds
// the tracked graphs that nothing outside them refers to any more (trial
// deletion: an array or map whose reference count is no more than the
// references the graph itself holds to it, and that no referenced member of
// the graph reaches) and empties them, which breaks their cycles and frees
// them. A graph C++ still holds stays whole and tracked. due() says when the
// tracked count has doubled since the last run, so that collecting then
// keeps the work in proportion to what scripts make. The heap collects its
// own garbage first, so that its views of C++ values no longer count.
//
// Main thread only, like the heap. Must not run while C++ holds a raw
// pointer (ValueList*, ValueMap*) into a tracked graph without a Value.

#include <cstddef>
#include <unordered_set>
#include <vector>

#include "platform/core/Value.h"

namespace platform {

class ScriptCycles {
 public:
  static constexpr size_t kFirstCollectAt = 16;

  ScriptCycles() = default;
  ScriptCycles(const ScriptCycles&) = delete;
  ScriptCycles& operator=(const ScriptCycles&) = delete;
  // Empties what nothing else holds.
  ~ScriptCycles() { collect(); }

  void track(const Value& root);
  bool due() const { return roots_.size() >= collectAt_; }
  // Returns how many arrays and maps were emptied.
  size_t collect();
  size_t tracked() const { return roots_.size(); }

 private:
  std::vector<Value> roots_;
  std::unordered_set<const void*> rootIds_;
  size_t collectAt_ = kFirstCollectAt;
};

}  // namespace platform
