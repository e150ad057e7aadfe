/*
 * Keeps an ordered child list and mirrors it in each child's parent link. Later children lie on
 * top, so drawing runs forward through the list and pointer search runs backward. Adding and
 * removing dispatch events midway, and since handlers may change the tree, positions are clamped
 * or looked up again before the list is edited.
 */
#include "platform/scene/classic/DisplayObjectContainer.h"

#include <algorithm>
#include <stdexcept>

#include "platform/scene/classic/Stage.h"

namespace platform::classic {

namespace {
// Appends obj, then its descendants, parents first. The owning references form a snapshot, so
// handlers that change the tree neither disturb the notifying loop nor destroy an object still
// waiting in it.
void collect(DisplayObject* obj, std::vector<DisplayObjectRef>& out) {
  out.push_back(obj->self());
  if (auto* c = dynamic_cast<DisplayObjectContainer*>(obj))
    for (const auto& ch : c->children()) collect(ch.get(), out);
}
}  // namespace

const ClassInfo& DisplayObjectContainer::staticClassInfo() {
  static const ClassInfo info =
      ClassBuilder<DisplayObjectContainer>("DisplayObjectContainer", &InteractiveObject::staticClassInfo())
          .prop("numChildren", &DisplayObjectContainer::numChildren)
          .prop("mouseChildren", &DisplayObjectContainer::mouseChildren,
                &DisplayObjectContainer::setMouseChildren)
          .build();
  return info;
}

DisplayObjectContainer::DisplayObjectContainer() = default;

DisplayObjectContainer::~DisplayObjectContainer() {
  // Children can outlive the container through other references, so their parent links must not
  // keep pointing here.
  for (auto& c : children_) c->parent_ = nullptr;
}

DisplayObjectRef DisplayObjectContainer::addChildAt(DisplayObjectRef child, int index) {
  if (!child) throw std::invalid_argument("Parameter child must be non-null.");
  if (index < 0 || index > numChildren()) throw std::out_of_range("Invalid child index");
  // contains also accepts the object itself, so this rejects self-insertion as well as cycles,
  // which would make parent walks endless.
  if (auto* asContainer = dynamic_cast<DisplayObjectContainer*>(child.get());
      asContainer && asContainer->contains(this))
    throw std::invalid_argument("An object cannot be added as a child of itself or one of its children.");
  if (child->parent_ == this) {
    // The child is already counted, so the end position is one lower: with three children, index 3
    // becomes 2. No events are sent.
    setChildIndex(child.get(), std::min(index, numChildren() - 1));
    return child;
  }
  if (child->parent_) child->parent_->removeChild(child.get());
  // Handlers run by the removal may have shortened this list since the range check.
  index = std::min(index, numChildren());
  children_.insert(children_.begin() + index, child);
  child->parent_ = this;
  child->dispatchEventWith("added", true);
  // An "added" handler may already have removed or moved the child; the stage notice is then
  // skipped.
  if (stage() && child->parent_ == this) {
    std::vector<DisplayObjectRef> subtree;
    collect(child.get(), subtree);
    for (auto& o : subtree) o->dispatchEventWith("addedToStage");
  }
  return child;
}

DisplayObjectRef DisplayObjectContainer::removeChild(DisplayObject* child) {
  int i = getChildIndex(child);
  if (i < 0) throw std::invalid_argument("The supplied DisplayObject must be a child of the caller.");
  return removeChildAt(i);
}

DisplayObjectRef DisplayObjectContainer::removeChildAt(int index) {
  if (index < 0 || index >= numChildren()) throw std::out_of_range("Invalid child index");
  DisplayObjectRef child = children_[index];
  // Sent while the child is still linked, so handlers can read its parent.
  child->dispatchEventWith("removed", true);
  if (Stage* st = stage()) {
    std::vector<DisplayObjectRef> subtree;
    collect(child.get(), subtree);
    for (auto& o : subtree) o->dispatchEventWith("removedFromStage");
    // Must come before unlinking, because the focus check climbs parent links.
    st->forgetFocusUnder(child.get());
  }
  // Handlers may have shifted or already removed the child, so the old index cannot be reused.
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it != children_.end()) {
    children_.erase(it);
    child->parent_ = nullptr;
  }
  return child;
}

void DisplayObjectContainer::removeChildren() {
  while (!children_.empty()) removeChildAt(numChildren() - 1);
}

DisplayObjectRef DisplayObjectContainer::getChildAt(int index) const {
  if (index < 0 || index >= numChildren()) throw std::out_of_range("Invalid child index");
  return children_[index];
}

int DisplayObjectContainer::getChildIndex(const DisplayObject* child) const {
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i].get() == child) return static_cast<int>(i);
  return -1;
}

// The index counts positions in the finished list: moving A to 2 in [A, B, C] gives [B, C, A].
void DisplayObjectContainer::setChildIndex(DisplayObject* child, int index) {
  int old = getChildIndex(child);
  if (old < 0) throw std::invalid_argument("The supplied DisplayObject must be a child of the caller.");
  if (index < 0 || index >= numChildren()) throw std::out_of_range("Invalid child index");
  DisplayObjectRef keep = children_[old];
  children_.erase(children_.begin() + old);
  children_.insert(children_.begin() + index, keep);
}

bool DisplayObjectContainer::contains(const DisplayObject* obj) const {
  for (const DisplayObject* cur = obj; cur; cur = cur->parent()) {
    if (cur == this) return true;
  }
  return false;
}

void DisplayObjectContainer::renderContent(cairo_t* cr, double alpha) const {
  renderOwn(cr, alpha);
  for (const auto& c : children_) c->renderTree(cr, alpha);
}

// Each child gets the point converted to its own space, and containers recurse. A container child
// without a target lets the search go on to the siblings beneath it; this object's own content is
// tried last.
InteractiveObject* DisplayObjectContainer::findTarget(const Point& local) {
  if (mouseChildren_) {
    for (int i = numChildren() - 1; i >= 0; --i) {
      DisplayObject* child = children_[i].get();
      if (!child->visible() || child->isMask() || !child->insideMask(local)) continue;
      Point p = child->transformationMatrix().inverted().transformPoint(local);
      if (auto* container = dynamic_cast<DisplayObjectContainer*>(child)) {
        if (InteractiveObject* t = container->findTarget(p)) return t;
      } else if (child->hitContent(p)) {
        if (auto* io = dynamic_cast<InteractiveObject*>(child)) {
          if (io->mouseEnabled()) return io;
          // A disabled interactive child lets the pointer through to whatever lies below it.
          continue;
        }
        // A shape or bitmap: the hit belongs to this container, if it takes pointers.
        if (mouseEnabled()) return this;
      }
    }
  } else if (mouseEnabled()) {
    for (const auto& c : children_)
      if (c->visible() && c->hitTestPoint(localToGlobal(local).x, localToGlobal(local).y, true)) return this;
  }
  if (mouseEnabled() && hitContent(local)) return this;
  return nullptr;
}

}  // namespace platform::classic
