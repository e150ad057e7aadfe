#pragma once
// A tree node carrying one value. Children are owned by their parent; the
// parent link is weak. add refuses null, the node itself and any of its
// ancestors, so the tree never holds a cycle.

#include <memory>
#include <vector>

#include "platform/core/Value.h"

namespace tarvine {

class TreeNode : public std::enable_shared_from_this<TreeNode> {
 public:
  using Ref = std::shared_ptr<TreeNode>;

  explicit TreeNode(platform::Value data = platform::Value(nullptr));
  static Ref create(platform::Value data = platform::Value(nullptr));

  // Links node under this one and returns it, or null when refused. A node
  // already under another parent stays listed there too.
  Ref add(const Ref& node);
  // Clears node's parent link and drops its first listing here, if any.
  // Throws std::invalid_argument for a null node.
  void remove(const Ref& node);
  // Drops the data and links of this node and its whole subtree.
  void clear();
  // Every descendant, depth first, parents before their children.
  std::vector<Ref> toArray() const;

  Ref root();
  bool isRoot() const;
  int numChildren() const { return static_cast<int>(childs.size()); }
  Ref parentNode() const { return parent.lock(); }

  std::weak_ptr<TreeNode> parent;
  std::vector<Ref> childs;
  platform::Value data;

 private:
  void appendTo(std::vector<Ref>& out) const;
};

}  // namespace tarvine
