#pragma once
// A classic display object with children, drawn back to front.

#include <vector>

#include "platform/scene/classic/DisplayObject.h"

namespace platform::classic {

class DisplayObjectContainer : public InteractiveObject {
  PLATFORM_OBJECT(DisplayObjectContainer)
 public:
  DisplayObjectContainer();
  ~DisplayObjectContainer() override;

  template <class T>
  std::shared_ptr<T> addChild(const std::shared_ptr<T>& child) {
    addChildAt(child, numChildren());
    return child;
  }
  // Throws std::out_of_range("Invalid child index") / std::invalid_argument.
  DisplayObjectRef addChildAt(DisplayObjectRef child, int index);
  DisplayObjectRef removeChild(DisplayObject* child);
  DisplayObjectRef removeChild(const DisplayObjectRef& child) { return removeChild(child.get()); }
  DisplayObjectRef removeChildAt(int index);
  void removeChildren();
  DisplayObjectRef getChildAt(int index) const;
  int getChildIndex(const DisplayObject* child) const;
  void setChildIndex(DisplayObject* child, int index);
  bool contains(const DisplayObject* obj) const;
  int numChildren() const { return static_cast<int>(children_.size()); }
  const std::vector<DisplayObjectRef>& children() const { return children_; }

  // When false, children are never targets: hits on them go to this object.
  bool mouseChildren() const { return mouseChildren_; }
  void setMouseChildren(bool v) { mouseChildren_ = v; }

  void renderContent(cairo_t* cr, double alpha) const override;

  // The pointer target at a local point: the top-most enabled interactive
  // object hit (a hit on a non-interactive child goes to this container when
  // it is mouse-enabled), or null.
  InteractiveObject* findTarget(const Point& local);

 protected:
  // Draws this container's own content (sprites: their graphics) under the children.
  virtual void renderOwn(cairo_t*, double) const {}

 private:
  std::vector<DisplayObjectRef> children_;
  bool mouseChildren_ = true;
};

}  // namespace platform::classic
