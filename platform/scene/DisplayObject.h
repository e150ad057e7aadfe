#pragma once
// Base of every node of the 2D scene graph: a transform (position, pivot,
// scale, skew, rotation in radians), alpha, visibility, touchability, a name,
// a weak link to its parent, bounds, hit testing and coordinate conversion.
//
// Nodes are always held by std::shared_ptr; a container owns its children and
// each child keeps a plain back pointer that the container maintains.
//
// Events sent by the graph: "added" / "removed" (bubbling, on the child),
// "addedToStage" / "removedFromStage" (to the whole subtree that comes under
// or leaves the stage), "enterFrame" (data: passed seconds) and "touch"
// (a TouchEvent, bubbling from the touched object).

#include <memory>
#include <string>
#include <vector>

#include "platform/core/EventDispatcher.h"
#include "platform/runtime/IBitmapDrawable.h"
#include "platform/runtime/Matrix.h"
#include "platform/runtime/Point.h"
#include "platform/runtime/Rectangle.h"

namespace platform {

class DisplayObjectContainer;
class Stage;
class Painter;
class FragmentFilter;

namespace scene_event {
inline constexpr const char* ADDED = "added";
inline constexpr const char* REMOVED = "removed";
inline constexpr const char* ADDED_TO_STAGE = "addedToStage";
inline constexpr const char* REMOVED_FROM_STAGE = "removedFromStage";
inline constexpr const char* ENTER_FRAME = "enterFrame";
inline constexpr const char* TOUCH = "touch";
inline constexpr const char* RESIZE = "resize";
}  // namespace scene_event

class DisplayObject : public EventDispatcher, public IBitmapDrawable {
  PLATFORM_OBJECT(DisplayObject)
 public:
  DisplayObject();
  ~DisplayObject() override;
  DisplayObject(const DisplayObject&) = delete;
  DisplayObject& operator=(const DisplayObject&) = delete;

  // Transform. Rotation is in radians, kept within [-pi, pi].
  double x() const { return x_; }
  void setX(double v);
  double y() const { return y_; }
  void setY(double v);
  double pivotX() const { return pivotX_; }
  void setPivotX(double v);
  double pivotY() const { return pivotY_; }
  void setPivotY(double v);
  double scaleX() const { return scaleX_; }
  virtual void setScaleX(double v);
  double scaleY() const { return scaleY_; }
  virtual void setScaleY(double v);
  double skewX() const { return skewX_; }
  void setSkewX(double v);
  double skewY() const { return skewY_; }
  void setSkewY(double v);
  double rotation() const { return rotation_; }
  void setRotation(double radians);
  void setPosition(double px, double py) {
    setX(px);
    setY(py);
  }

  double alpha() const { return alpha_; }
  void setAlpha(double v);
  bool visible() const { return visible_; }
  void setVisible(bool v) { visible_ = v; }
  bool touchable() const { return touchable_; }
  void setTouchable(bool v) { touchable_ = v; }
  const std::string& name() const { return name_; }
  void setName(const std::string& n) { name_ = n; }

  // Size in the parent's space. Setting it changes the scale: the scale is
  // reset to 1 and then set to the wanted size over the reported size.
  virtual double width() const;
  virtual void setWidth(double v);
  virtual double height() const;
  virtual void setHeight(double v);

  // The matrix from this object's space into its parent's space.
  const Matrix& transformationMatrix() const;
  // Sets the transform from a matrix (pivot becomes 0, scale, skew and
  // rotation are derived from it); the matrix is kept exactly.
  void setTransformationMatrix(const Matrix& m);
  // Draws and hit-tests the object with m from now on, leaving x, y, pivot,
  // scale, skew and rotation as they are, until one of them is set again
  // (which computes the matrix from them anew). For owners that compose the
  // whole transform themselves.
  void overrideTransformationMatrix(const Matrix& m) {
    matrix_ = m;
    matrixDirty_ = false;
  }
  // The matrix from this object's space into targetSpace (null: the root of
  // the tree, usually the stage).
  Matrix getTransformationMatrix(const DisplayObject* targetSpace) const;

  // Bounds in targetSpace (null: the root's space). The base object has no
  // extent: its origin, of size 0.
  virtual Rectangle getBounds(const DisplayObject* targetSpace) const;
  // The object hit at a point in local coordinates, or null. For touches,
  // invisible or untouchable objects are never hit. A mask the point misses
  // gives no hit.
  virtual DisplayObject* hitTest(const Point& localPoint, bool forTouch = false);
  // Whether a local point lies on the mask (true when there is none).
  bool hitTestMask(const Point& localPoint) const;
  // Visible, not fully transparent and not scaled to nothing.
  virtual bool hasVisibleArea() const;

  Point localToGlobal(const Point& localPoint) const;
  Point globalToLocal(const Point& globalPoint) const;

  DisplayObjectContainer* parent() const { return parent_; }
  // The topmost ancestor (this object when it has no parent).
  DisplayObject* base() const;
  // The stage this object is under, or null.
  Stage* stage() const;
  // The child of the stage this object is under (the scene graph's root), or null.
  DisplayObject* root() const;
  void removeFromParent(bool dispose = false);

  // A display object whose area limits where this one is drawn and hit.
  const std::shared_ptr<DisplayObject>& mask() const { return mask_; }
  void setMask(std::shared_ptr<DisplayObject> m) { mask_ = std::move(m); }
  // A filter applied when drawing (a glow).
  const std::shared_ptr<FragmentFilter>& filter() const { return filter_; }
  void setFilter(std::shared_ptr<FragmentFilter> f) { filter_ = std::move(f); }

  // Frees what the object holds: its listeners and helpers (containers: their children too).
  virtual void dispose();
  // Keeps a helper alive as long as this object, until dispose: an object
  // that serves this one (a gesture manager) and listens to it with
  // Callables bound to itself.
  void keepHelper(std::shared_ptr<void> helper) { helpers_.push_back(std::move(helper)); }
  bool isDisposed() const { return disposed_; }

  // Draws the object in its own space; the painter holds the transform.
  virtual void render(Painter& painter, double parentAlpha);
  // BitmapData::draw of this object: drawn in its own space (its own
  // transform not applied) with its mask and filter, at full parent alpha.
  void drawTo(cairo_t* cr, bool smoothing) const override;

  EventDispatcher* bubbleParent() const override;

  std::shared_ptr<DisplayObject> self() {
    return std::static_pointer_cast<DisplayObject>(shared_from_this());
  }

 protected:
  // Called when the transform changed (subclasses caching geometry may react).
  void transformChanged() { matrixDirty_ = true; }

 private:
  friend class DisplayObjectContainer;
  friend class Stage;
  friend class TouchProcessor;
  void setParent(DisplayObjectContainer* p) { parent_ = p; }
  // Runs obj's own listeners for an event whose target is already set (the
  // touch processor bubbles touch events itself).
  static void deliverToListeners(DisplayObject& obj, Event& event);

  double x_ = 0, y_ = 0, pivotX_ = 0, pivotY_ = 0;
  double scaleX_ = 1, scaleY_ = 1, skewX_ = 0, skewY_ = 0, rotation_ = 0;
  double alpha_ = 1;
  bool visible_ = true;
  bool touchable_ = true;
  bool disposed_ = false;
  std::string name_;
  mutable Matrix matrix_;
  mutable bool matrixDirty_ = false;
  DisplayObjectContainer* parent_ = nullptr;
  std::shared_ptr<DisplayObject> mask_;
  std::shared_ptr<FragmentFilter> filter_;
  std::vector<std::shared_ptr<void>> helpers_;
  // Position in the stage's arrival order (0 while not under a stage).
  uint64_t stageSeq_ = 0;
};

using DisplayObjectRef = std::shared_ptr<DisplayObject>;

}  // namespace platform
