/*
 * Owns an ordered list of children and passes drawing, bounds, hit tests, disposal and broadcasts
 * down to them. Additions of new children go through addChildAt and single removals through
 * removeChildAt, which keep the list, the parent pointers and the stage's records in step. Both
 * send events while they work, and a handler may change the tree, so they hold strong references
 * and look again at the list or parent afterwards. List order is drawing order: the last child
 * lies on top and is asked first in hit tests.
 */
#include "platform/scene/DisplayObjectContainer.h"

#include <algorithm>
#include <stdexcept>

#include "platform/scene/Painter.h"
#include "platform/scene/Stage.h"

namespace platform {

namespace {
// Lists a node before its descendants. The strong references keep the nodes alive, and the list
// unchanged, while handlers rearrange the tree.
void collectSubtree(DisplayObject* obj, std::vector<DisplayObjectRef>& out) {
  out.push_back(obj->self());
  if (auto* c = dynamic_cast<DisplayObjectContainer*>(obj))
    for (const auto& ch : c->children()) collectSubtree(ch.get(), out);
}
}  // namespace

const ClassInfo& DisplayObjectContainer::staticClassInfo() {
  static const ClassInfo info =
      ClassBuilder<DisplayObjectContainer>("DisplayObjectContainer", &DisplayObject::staticClassInfo())
          .prop("numChildren", &DisplayObjectContainer::numChildren)
          .prop("touchGroup", &DisplayObjectContainer::touchGroup, &DisplayObjectContainer::setTouchGroup)
          .method("addChild",
                  [](DisplayObjectContainer& c, const ValueList& a) {
                    // A missing argument counts as null and so ends in the same exception as a
                    // wrong type.
                    auto child = a.empty() ? nullptr : a[0].as<DisplayObject>();
                    if (!child) throw std::invalid_argument("addChild: not a display object");
                    c.addChildAt(child, c.numChildren());
                    return Value(child);
                  })
          .method("removeChildren",
                  [](DisplayObjectContainer& c, const ValueList&) {  // every child, whatever is passed
                    c.removeChildren();
                    return Value();
                  })
          .method("getChildAt",
                  [](DisplayObjectContainer& c, const ValueList& a) {
                    return Value(c.getChildAt(a.empty() ? 0 : a[0].toInt32()));
                  })
          .build();
  return info;
}

DisplayObjectContainer::DisplayObjectContainer() = default;

DisplayObjectContainer::~DisplayObjectContainer() {
  // Children with other owners outlive the container and would be left with a dangling parent
  // pointer. No removal events are sent here.
  for (auto& c : children_) c->setParent(nullptr);
}

DisplayObjectRef DisplayObjectContainer::addChildAt(DisplayObjectRef child, int index) {
  if (!child) throw std::invalid_argument("Argument 'child' must not be null");
  if (index < 0 || index > numChildren()) throw std::out_of_range("Invalid child index");
  // A child already here is just moved, without events. The end position is valid for inserting
  // but not for moving, so with 3 children index 3 becomes 2.
  if (child->parent() == this) {
    setChildIndex(child.get(), std::min(index, numChildren() - 1));
    return child;
  }
  // A cycle would make every walk along the parents endless. contains() also accepts the object
  // itself, so adding a container to itself is refused too.
  if (auto* asContainer = dynamic_cast<DisplayObjectContainer*>(child.get());
      asContainer && asContainer->contains(this))
    throw std::invalid_argument(
        "An object cannot be added as a child to itself or one of its children (or children's children, "
        "etc.)");
  // Sends the removal events of the old parent, so handlers can run before the insertion.
  child->removeFromParent();
  index = std::min(index, numChildren());  // the removal may have moved things
  children_.insert(children_.begin() + index, child);
  child->setParent(this);
  // Sent after the link is made, so that it bubbles through the new parent.
  child->dispatchEventWith(scene_event::ADDED, true);
  if (Stage* st = stage()) {
    if (child->parent() == this) {  // a handler may have moved it already
      std::vector<DisplayObjectRef> subtree;
      collectSubtree(child.get(), subtree);
      // The stage takes in the whole subtree before the first addedToStage handler runs.
      st->enterStage(subtree);
      for (auto& o : subtree)
        if (o->hasEventListener(scene_event::ADDED_TO_STAGE)) o->dispatchEventWith(scene_event::ADDED_TO_STAGE);
    }
  }
  return child;
}

DisplayObjectRef DisplayObjectContainer::removeChild(DisplayObject* child, bool dispose) {
  int index = getChildIndex(child);
  if (index < 0) return nullptr;
  return removeChildAt(index, dispose);
}

DisplayObjectRef DisplayObjectContainer::removeChildAt(int index, bool dispose) {
  if (index < 0 || index >= numChildren()) throw std::out_of_range("Invalid child index");
  // Keeps the child alive after the erase, for disposal and for the return value.
  DisplayObjectRef child = children_[index];
  // The removal events go out while the child is still linked, so they bubble through this
  // container and handlers can still reach the stage.
  child->dispatchEventWith(scene_event::REMOVED, true);
  if (Stage* st = stage()) {
    std::vector<DisplayObjectRef> subtree;
    collectSubtree(child.get(), subtree);
    for (auto& o : subtree)
      if (o->hasEventListener(scene_event::REMOVED_FROM_STAGE))
        o->dispatchEventWith(scene_event::REMOVED_FROM_STAGE);
    st->leaveStage(subtree);
  }
  // Handlers may have changed the list; find the child again.
  auto it = std::find(children_.begin(), children_.end(), child);
  // If a handler has already taken the child out, its parent pointer may name a new container and
  // must not be cleared.
  if (it != children_.end()) {
    child->setParent(nullptr);
    children_.erase(it);
  }
  if (dispose) child->dispose();
  return child;
}

// end is inclusive, and a negative or too large one means the last child.
void DisplayObjectContainer::removeChildren(int begin, int end, bool dispose) {
  if (end < 0 || end >= numChildren()) end = numChildren() - 1;
  // Removes at begin each time because the rest move down: with 5 children, 1 to 3 takes index 1
  // three times and leaves the first and last. The size check covers handlers that remove more.
  for (int i = begin; i <= end && begin < numChildren(); ++i) removeChildAt(begin, dispose);
}

DisplayObjectRef DisplayObjectContainer::getChildAt(int index) const {
  int n = numChildren();
  // Negative indexes count from the end: with 3 children, -1 gives the last, while -4 is still
  // negative and throws.
  if (index < 0) index += n;
  if (index < 0 || index >= n) throw std::out_of_range("Invalid child index");
  return children_[index];
}

// Looks at direct children only; with duplicate names the lowest index wins.
DisplayObjectRef DisplayObjectContainer::getChildByName(const std::string& name) const {
  for (const auto& c : children_)
    if (c->name() == name) return c;
  return nullptr;
}

int DisplayObjectContainer::getChildIndex(const DisplayObject* child) const {
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i].get() == child) return static_cast<int>(i);
  return -1;
}

// index is the child's final place: moving A to 2 in A, B, C, D gives B, C, A, D. No events are
// sent.
void DisplayObjectContainer::setChildIndex(DisplayObject* child, int index) {
  int old = getChildIndex(child);
  if (old < 0) throw std::invalid_argument("Not a child of this container");
  if (index < 0 || index >= numChildren()) throw std::out_of_range("Invalid child index");
  if (old == index) return;
  // The list may hold the last reference, which the erase would drop.
  DisplayObjectRef keep = children_[old];
  children_.erase(children_.begin() + old);
  children_.insert(children_.begin() + index, keep);
}

void DisplayObjectContainer::swapChildren(DisplayObject* a, DisplayObject* b) {
  int i = getChildIndex(a), j = getChildIndex(b);
  if (i < 0 || j < 0) throw std::invalid_argument("Not a child of this container");
  swapChildrenAt(i, j);
}

void DisplayObjectContainer::swapChildrenAt(int i, int j) {
  if (i < 0 || j < 0 || i >= numChildren() || j >= numChildren())
    throw std::out_of_range("Invalid child index");
  std::swap(children_[i], children_[j]);
}

void DisplayObjectContainer::sortChildren(
    const std::function<bool(const DisplayObjectRef&, const DisplayObjectRef&)>& less) {
  // The stable sort keeps children that compare equal in their current drawing order.
  std::stable_sort(children_.begin(), children_.end(), less);
}

bool DisplayObjectContainer::contains(const DisplayObject* child) const {
  for (const DisplayObject* cur = child; cur; cur = cur->parent())
    if (cur == this) return true;
  return false;
}

// Covers the children's boxes, invisible ones included. Children spanning x 0 to 10 and 30 to 50
// give x 0 and width 50.
Rectangle DisplayObjectContainer::getBounds(const DisplayObject* targetSpace) const {
  if (children_.empty()) return DisplayObject::getBounds(targetSpace);
  if (children_.size() == 1) return children_[0]->getBounds(targetSpace);
  // Extreme starting values that the first child's edges replace.
  double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
  for (const auto& c : children_) {
    Rectangle r = c->getBounds(targetSpace);
    minX = std::min(minX, r.x);
    maxX = std::max(maxX, r.right());
    minY = std::min(minY, r.y);
    maxY = std::max(maxY, r.bottom());
  }
  return {minX, minY, maxX - minX, maxY - minY};
}

DisplayObject* DisplayObjectContainer::hitTestChildren(const Point& localPoint, bool forTouch) {
  // Goes from the topmost child down, so the one drawn last wins.
  for (int i = numChildren() - 1; i >= 0; --i) {
    // A child's hitTest is virtual and may shorten the list, so the index is checked again.
    if (i >= numChildren()) continue;
    DisplayObject* child = children_[i].get();
    if (child->isDisposed()) continue;
    // A copy, because inverting the child's cached matrix in place would corrupt it. The inverse
    // takes the point from this space into the child's.
    Matrix m = child->transformationMatrix();
    m.invert();
    DisplayObject* target = child->hitTest(m.transformPoint(localPoint), forTouch);
    // With touchGroup_ set, the container answers for whichever descendant was hit.
    if (target) return touchGroup_ ? this : target;
  }
  return nullptr;
}

// The container has no area of its own, so a point that misses the children gives null.
DisplayObject* DisplayObjectContainer::hitTest(const Point& localPoint, bool forTouch) {
  if (forTouch && (!visible() || !touchable())) return nullptr;
  if (mask() && !hitTestMask(localPoint)) return nullptr;
  return hitTestChildren(localPoint, forTouch);
}

void DisplayObjectContainer::dispose() {
  // Children are disposed but stay in the list. The inner check guards against a dispose that
  // shortens it.
  for (int i = numChildren() - 1; i >= 0; --i)
    if (i < numChildren()) children_[i]->dispose();
  DisplayObject::dispose();
}

void DisplayObjectContainer::render(Painter& painter, double parentAlpha) {
  // Alpha multiplies down the tree: 0.5 inside 0.5 draws at 0.25.
  double a = parentAlpha * alpha();
  std::vector<DisplayObjectRef> list = children_;  // drawing never changes the tree, but be safe
  for (const auto& c : list) painter.renderChild(*c, a);
}

// Reaches this container and all its descendants. The event does not bubble, since ancestors in
// the list would otherwise hear it again for each descendant.
void DisplayObjectContainer::broadcastEventWith(const std::string& type, const Value& data) {
  std::vector<DisplayObjectRef> subtree;
  collectSubtree(this, subtree);
  for (auto& o : subtree)
    if (o->hasEventListener(type)) o->dispatchEventWith(type, false, data);
}

}  // namespace platform
