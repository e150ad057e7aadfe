#pragma once
// The runtime's own display list, drawn above the scene graph (the native
// overlay lives on it). Rotation is in degrees here. Pointer events arrive
// through Stage::dispatchPointer and bubble along parents. An object with a
// mask is drawn and hit only inside the mask's bounds (masks here are
// rectangles); an object serving as a mask is not drawn itself.

#include <memory>
#include <string>

#include "platform/core/EventDispatcher.h"
#include "platform/runtime/IBitmapDrawable.h"
#include "platform/runtime/Matrix.h"
#include "platform/runtime/Rectangle.h"

typedef struct _cairo cairo_t;

namespace platform::classic {

class DisplayObjectContainer;
class Stage;

class DisplayObject : public EventDispatcher, public IBitmapDrawable {
  PLATFORM_OBJECT(DisplayObject)
 public:
  DisplayObject();
  ~DisplayObject() override;
  DisplayObject(const DisplayObject&) = delete;
  DisplayObject& operator=(const DisplayObject&) = delete;

  double x() const { return x_; }
  void setX(double v) { x_ = v; }
  double y() const { return y_; }
  void setY(double v) { y_ = v; }
  void setPosition(double px, double py) {
    x_ = px;
    y_ = py;
  }
  double scaleX() const { return scaleX_; }
  void setScaleX(double v) { scaleX_ = v; }
  double scaleY() const { return scaleY_; }
  void setScaleY(double v) { scaleY_ = v; }
  double rotation() const { return rotation_; }  // degrees
  void setRotation(double degrees);
  double alpha() const { return alpha_; }
  void setAlpha(double a) { alpha_ = a < 0 ? 0 : (a > 1 ? 1 : a); }
  bool visible() const { return visible_; }
  void setVisible(bool v) { visible_ = v; }
  const std::string& name() const { return name_; }
  void setName(const std::string& n) { name_ = n; }

  // Size of the bounds in the parent's space; setting it sets the scale.
  virtual double width() const;
  virtual void setWidth(double w);
  virtual double height() const;
  virtual void setHeight(double h);

  Matrix transformationMatrix() const;
  // Matrix from this object's space into targetSpace (null: the root).
  Matrix getTransformationMatrix(const DisplayObject* targetSpace) const;
  // Bounds in targetSpace including strokes (null: the root's space).
  Rectangle getBounds(const DisplayObject* targetSpace) const;
  // Bounds of the object's own content in its own space (no children).
  virtual Rectangle contentBounds() const { return Rectangle(); }

  Point localToGlobal(const Point& p) const;
  Point globalToLocal(const Point& p) const;
  // Whether a stage point lies on the object: its bounds, or with shapeFlag its actual shapes.
  bool hitTestPoint(double stageX, double stageY, bool shapeFlag = false) const;
  // Whether a local point lies on the object's own content (shapes, bitmap, text box).
  virtual bool hitContent(const Point& local) const;

  const std::shared_ptr<DisplayObject>& mask() const { return mask_; }
  // Null removes the mask.
  void setMask(std::shared_ptr<DisplayObject> mask);
  bool isMask() const { return maskedCount_ > 0; }
  // Whether a point in the parent's space lies inside the mask (true without one).
  bool insideMask(const Point& parentPoint) const;

  DisplayObjectContainer* parent() const { return parent_; }
  Stage* stage() const;
  DisplayObject* root() const;
  EventDispatcher* bubbleParent() const override;
  std::shared_ptr<DisplayObject> self() {
    return std::static_pointer_cast<DisplayObject>(shared_from_this());
  }

  // Draws this object and its children (own transform not applied).
  virtual void renderContent(cairo_t* cr, double alpha) const;
  // Draws with the object's transform and alpha; skipped when invisible.
  void renderTree(cairo_t* cr, double parentAlpha) const;
  void drawTo(cairo_t* cr, bool smoothing) const override;

 private:
  friend class DisplayObjectContainer;
  double x_ = 0, y_ = 0, scaleX_ = 1, scaleY_ = 1, rotation_ = 0, alpha_ = 1;
  bool visible_ = true;
  std::string name_;
  DisplayObjectContainer* parent_ = nullptr;
  std::shared_ptr<DisplayObject> mask_;
  int maskedCount_ = 0;  // objects this one masks
};

// An object that can be the target of pointer events.
class InteractiveObject : public DisplayObject {
  PLATFORM_OBJECT(InteractiveObject)
 public:
  bool mouseEnabled() const { return mouseEnabled_; }
  void setMouseEnabled(bool v) { mouseEnabled_ = v; }

 private:
  bool mouseEnabled_ = true;
};

using DisplayObjectRef = std::shared_ptr<DisplayObject>;

}  // namespace platform::classic
