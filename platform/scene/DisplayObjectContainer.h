#pragma once
// A display object with an ordered list of children, drawn back to front.
// Adding a child that has another parent moves it. Index errors throw
// std::out_of_range("Invalid child index"); a negative index of getChildAt
// counts from the end.

#include <functional>
#include <vector>

#include "platform/scene/DisplayObject.h"

namespace platform {

class DisplayObjectContainer : public DisplayObject {
  PLATFORM_OBJECT(DisplayObjectContainer)
 public:
  DisplayObjectContainer();
  ~DisplayObjectContainer() override;

  template <class T>
  std::shared_ptr<T> addChild(const std::shared_ptr<T>& child) {
    addChildAt(child, numChildren());
    return child;
  }
  virtual DisplayObjectRef addChildAt(DisplayObjectRef child, int index);
  // Returns the removed child (null when it is not a child).
  DisplayObjectRef removeChild(DisplayObject* child, bool dispose = false);
  DisplayObjectRef removeChild(const DisplayObjectRef& child, bool dispose = false) {
    return removeChild(child.get(), dispose);
  }
  virtual DisplayObjectRef removeChildAt(int index, bool dispose = false);
  // Removes the children from begin to end inclusive (end < 0: to the last).
  void removeChildren(int begin = 0, int end = -1, bool dispose = false);

  virtual DisplayObjectRef getChildAt(int index) const;
  DisplayObjectRef getChildByName(const std::string& name) const;
  int getChildIndex(const DisplayObject* child) const;  // -1 when not a child
  void setChildIndex(DisplayObject* child, int index);
  void swapChildren(DisplayObject* a, DisplayObject* b);
  void swapChildrenAt(int i, int j);
  void sortChildren(const std::function<bool(const DisplayObjectRef&, const DisplayObjectRef&)>& less);
  // Whether child is this container or lies anywhere under it.
  bool contains(const DisplayObject* child) const;
  int numChildren() const { return static_cast<int>(children_.size()); }
  const std::vector<DisplayObjectRef>& children() const { return children_; }

  // When set, a touch on any child is delivered with this container as target.
  bool touchGroup() const { return touchGroup_; }
  void setTouchGroup(bool v) { touchGroup_ = v; }

  Rectangle getBounds(const DisplayObject* targetSpace) const override;
  DisplayObject* hitTest(const Point& localPoint, bool forTouch = false) override;
  void dispose() override;
  void render(Painter& painter, double parentAlpha) override;

  // Sends an event to this object and every object under it, listeners
  // collected before the first delivery.
  void broadcastEventWith(const std::string& type, const Value& data = Value());

 protected:
  // Hit test of the children only (top-most first), without this object's
  // own visibility and mask checks.
  DisplayObject* hitTestChildren(const Point& localPoint, bool forTouch);

 private:
  std::vector<DisplayObjectRef> children_;
  bool touchGroup_ = false;
};

using DisplayObjectContainerRef = std::shared_ptr<DisplayObjectContainer>;

}  // namespace platform
