/*
 * Maintains a tree in which parents own their children and children look back weakly. Linking sets
 * both directions; the walk to the root follows parent links, and the listing follows child links
 * recursively. Nodes must be held by a shared_ptr, because linking and root lookup derive a
 * reference from the node itself.
 */
#include "engine/foundation/TreeNode.h"

#include <algorithm>
#include <stdexcept>

namespace tarvine {

TreeNode::TreeNode(platform::Value d) : data(std::move(d)) {}

TreeNode::Ref TreeNode::create(platform::Value data) {
  return std::make_shared<TreeNode>(std::move(data));
}

TreeNode::Ref TreeNode::add(const Ref& node) {
  if (!node || node.get() == this) return nullptr;
  // Meeting node among the ancestors means it would become its own descendant.
  for (Ref up = parent.lock(); up; up = up->parent.lock()) {
    if (up == node) return nullptr;
  }
  node->parent = weak_from_this();
  childs.push_back(node);
  return node;
}

void TreeNode::remove(const Ref& node) {
  if (!node) throw std::invalid_argument("TreeNode::remove: null node");
  // Reset even when node is not listed here, so a node passed in ends without a parent.
  node->parent.reset();
  auto it = std::find(childs.begin(), childs.end(), node);
  if (it != childs.end()) childs.erase(it);
}

void TreeNode::clear() {
  data = platform::Value(nullptr);
  parent.reset();
  // The copy keeps the list stable and the children alive while they are cleared.
  const std::vector<Ref> children = childs;
  for (const Ref& child : children) {
    if (child) child->clear();
  }
  childs.clear();
}

std::vector<TreeNode::Ref> TreeNode::toArray() const {
  std::vector<Ref> out;
  appendTo(out);
  return out;
}

void TreeNode::appendTo(std::vector<Ref>& out) const {
  for (const Ref& child : childs) {
    out.push_back(child);
    child->appendTo(out);
  }
}

TreeNode::Ref TreeNode::root() {
  Ref node = shared_from_this();
  for (Ref up = node->parent.lock(); up; up = up->parent.lock()) node = up;
  return node;
}

bool TreeNode::isRoot() const {
  return parent.expired();
}

}  // namespace tarvine
