/*
 * Empties tracked arrays and maps that are kept alive only by one another. collect() walks out
 * from the roots, counts the references found inside the graphs, spreads liveness from nodes that
 * have more, then clears the rest. The arithmetic relies on roots_ and nodes holding exactly one
 * Value per entry.
 */
#include "platform/script/ScriptCycles.h"

#include <algorithm>
#include <unordered_map>

namespace platform {

namespace {
const void* identity(const Value& v) {
  if (v.isArray()) return v.list();
  if (v.isMap()) return v.members();
  return nullptr;
}

template <class F>
void forEachChild(const Value& v, F&& visit) {
  if (const ValueList* items = v.list()) {
    for (const Value& item : *items)
      if (identity(item)) visit(item);
  } else if (const ValueMap* members = v.members()) {
    for (const auto& entry : members->entries())
      if (identity(entry.second)) visit(entry.second);
  }
}
}  // namespace

void ScriptCycles::track(const Value& root) {
  const void* id = identity(root);
  if (id && rootIds_.insert(id).second) roots_.push_back(root);
}

size_t ScriptCycles::collect() {
  if (roots_.empty()) {
    collectAt_ = kFirstCollectAt;
    return 0;
  }
  // Every array and map the tracked graphs reach, once each.
  struct Node {
    Value value;
    long inside = 0;  // references held by the graphs' own arrays and maps
    bool live = false;
  };
  std::vector<Node> nodes;
  std::unordered_map<const void*, size_t> index;
  std::vector<size_t> todo;
  auto reach = [&](const Value& v) {
    // nodes.size() is read before the push, so it is the new node's index; a repeat keeps its
    // first one.
    auto [it, added] = index.emplace(identity(v), nodes.size());
    if (added) {
      nodes.push_back(Node{v});
      todo.push_back(it->second);
    }
  };
  for (const Value& root : roots_) reach(root);
  while (!todo.empty()) {
    size_t n = todo.back();
    todo.pop_back();
    // Copied because reach may grow nodes and move its elements.
    Value v = nodes[n].value;
    forEachChild(v, reach);
  }
  for (const Node& node : nodes)
    forEachChild(node.value, [&](const Value& child) { ++nodes[index.at(identity(child))].inside; });
  for (const Value& root : roots_) ++nodes[index.at(identity(root))].inside;

  // A node referred to from outside (more references than the graphs, the
  // root list and the node list hold) is live, and so is all it reaches.
  for (size_t n = 0; n < nodes.size(); ++n) {
    // The 1 is the copy in nodes. For a tracked `a[0] = a` the count is 3 (item, root, node), and
    // 2 > 2 fails, so it is dead; one more Value in C++ makes it 3 > 2, live.
    if (nodes[n].value.referenceCount() - 1 > nodes[n].inside) {
      nodes[n].live = true;
      todo.push_back(n);
    }
  }
  while (!todo.empty()) {
    size_t n = todo.back();
    todo.pop_back();
    forEachChild(nodes[n].value, [&](const Value& child) {
      Node& c = nodes[index.at(identity(child))];
      if (!c.live) {
        c.live = true;
        todo.push_back(index.at(identity(child)));
      }
    });
  }

  std::erase_if(roots_, [&](const Value& root) { return !nodes[index.at(identity(root))].live; });
  rootIds_.clear();
  for (const Value& root : roots_) rootIds_.insert(identity(root));
  // With 20 surviving roots the next run is due at 40, with 5 at 16.
  collectAt_ = std::max(kFirstCollectAt, 2 * roots_.size());
  size_t emptied = 0;
  // nodes still holds each value here, so clearing one cannot free another before its turn.
  for (Node& node : nodes) {
    if (node.live) continue;
    if (ValueList* items = node.value.list()) items->clear();
    if (ValueMap* members = node.value.members()) members->clear();
    ++emptied;
  }
  return emptied;
}

}  // namespace platform
