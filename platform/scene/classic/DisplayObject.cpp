/*
 * Implements placement, measuring, hit testing, masking and drawing for the classic display list.
 * Nearly all of it rests on getTransformationMatrix(), which joins the local matrices along the
 * parent chain; bounds, sizes and point conversions are computed from it on each call, with
 * nothing cached. Subclasses supply contentBounds(), hitContent() and renderContent() in their own
 * space. A mask is tied to its users by a counter that setMask() and the destructor must keep in
 * balance.
 */
#include "platform/scene/classic/DisplayObject.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/scene/classic/DisplayObjectContainer.h"
#include "platform/scene/classic/Stage.h"

namespace platform::classic {

const ClassInfo& DisplayObject::staticClassInfo() {
  static const ClassInfo info =
      ClassBuilder<DisplayObject>("DisplayObject", &EventDispatcher::staticClassInfo())
          .prop("x", &DisplayObject::x, &DisplayObject::setX)
          .prop("y", &DisplayObject::y, &DisplayObject::setY)
          .prop("scaleX", &DisplayObject::scaleX, &DisplayObject::setScaleX)
          .prop("scaleY", &DisplayObject::scaleY, &DisplayObject::setScaleY)
          .prop("rotation", &DisplayObject::rotation, &DisplayObject::setRotation)
          .prop("alpha", &DisplayObject::alpha, &DisplayObject::setAlpha)
          .prop("visible", &DisplayObject::visible, &DisplayObject::setVisible)
          .prop("name", &DisplayObject::name, &DisplayObject::setName)
          .prop("width", &DisplayObject::width, &DisplayObject::setWidth)
          .prop("height", &DisplayObject::height, &DisplayObject::setHeight)
          .build();
  return info;
}

const ClassInfo& InteractiveObject::staticClassInfo() {
  static const ClassInfo info =
      ClassBuilder<InteractiveObject>("InteractiveObject", &DisplayObject::staticClassInfo())
          .prop("mouseEnabled", &InteractiveObject::mouseEnabled, &InteractiveObject::setMouseEnabled)
          .build();
  return info;
}

DisplayObject::DisplayObject() = default;
DisplayObject::~DisplayObject() {
  // Without this the mask would go on counting a user that is gone and would never be drawn again.
  if (mask_) --mask_->maskedCount_;
}

// Keeps the angle within -180 to 180: 270 becomes -90, and -190 becomes 170. Infinite or NaN input
// leaves the old angle.
void DisplayObject::setRotation(double degrees) {
  if (!std::isfinite(degrees)) return;
  degrees = std::fmod(degrees, 360.0);
  if (degrees > 180) degrees -= 360;
  if (degrees < -180) degrees += 360;
  rotation_ = degrees;
}

Matrix DisplayObject::transformationMatrix() const {
  Matrix m;
  // Scaling comes first and moving last, so the position is not scaled: with scaleX 2 and x 5,
  // local 10 lands at 25.
  m.scale(scaleX_, scaleY_);
  if (rotation_ != 0) m.rotate(rotation_ * std::numbers::pi / 180.0);
  m.translate(x_, y_);
  return m;
}

Matrix DisplayObject::getTransformationMatrix(const DisplayObject* targetSpace) const {
  Matrix toRoot;
  const DisplayObject* cur = this;
  // Runs from the object outwards, each parent's matrix applied after its child's. For a null
  // target it passes the topmost object too, so that one's own transform is included.
  for (; cur && cur != targetSpace; cur = cur->parent_) toRoot.concat(cur->transformationMatrix());
  if (cur == targetSpace) return toRoot;  // targetSpace is an ancestor (or null)
  // Otherwise through the root: this -> root, then root -> targetSpace.
  Matrix targetToRoot;
  for (const DisplayObject* t = targetSpace; t; t = t->parent_)
    targetToRoot.concat(t->transformationMatrix());
  targetToRoot.invert();
  toRoot.concat(targetToRoot);
  return toRoot;
}

// Unites the object's own box with those of its children, each taken straight into targetSpace.
// Invisible children count as well. With nothing to measure, the result is a box of no size at the
// object's origin, so its position is still usable.
Rectangle DisplayObject::getBounds(const DisplayObject* targetSpace) const {
  Matrix m = getTransformationMatrix(targetSpace);
  Rectangle out;
  bool any = false;
  Rectangle own = contentBounds();
  // One side is enough, so a flat line with no height still counts.
  if (own.width > 0 || own.height > 0) {
    out = m.transformBounds(own);
    any = true;
  }
  if (auto* c = dynamic_cast<const DisplayObjectContainer*>(this)) {
    for (const auto& ch : c->children()) {
      Rectangle r = ch->getBounds(targetSpace);
      if (r.width <= 0 && r.height <= 0) continue;
      if (!any) {
        out = r;
        any = true;
      } else {
        double l = std::min(out.x, r.x), t = std::min(out.y, r.y);
        out = Rectangle(l, t, std::max(out.right(), r.right()) - l, std::max(out.bottom(), r.bottom()) - t);
      }
    }
  }
  if (!any) {
    Point o = m.transformPoint({0, 0});
    return Rectangle(o.x, o.y, 0, 0);
  }
  return out;
}

double DisplayObject::width() const {
  return getBounds(parent_).width;
}
double DisplayObject::height() const {
  return getBounds(parent_).height;
}

// Measured in its own space the size is free of the object's scale, so content 50 wide set to 100
// gets scaleX 2 whatever the scale was before. An object without width keeps its scale, which
// avoids dividing by zero.
void DisplayObject::setWidth(double w) {
  double local = getBounds(this).width;
  if (local > 0) scaleX_ = w / local;
}

void DisplayObject::setHeight(double h) {
  double local = getBounds(this).height;
  if (local > 0) scaleY_ = h / local;
}

Point DisplayObject::localToGlobal(const Point& p) const {
  return getTransformationMatrix(nullptr).transformPoint(p);
}

Point DisplayObject::globalToLocal(const Point& p) const {
  return getTransformationMatrix(nullptr).inverted().transformPoint(p);
}

bool DisplayObject::hitContent(const Point& local) const {
  return contentBounds().containsPoint(local);
}

// The plain test uses the bounding box of the whole subtree. With shapeFlag each object converts
// the stage point into its own space, and invisible children are passed over; the visibility of
// the object asked is not looked at.
bool DisplayObject::hitTestPoint(double stageX, double stageY, bool shapeFlag) const {
  if (!shapeFlag) return getBounds(nullptr).contains(stageX, stageY);
  Point local = globalToLocal({stageX, stageY});
  if (hitContent(local)) return true;
  if (auto* c = dynamic_cast<const DisplayObjectContainer*>(this))
    for (const auto& ch : c->children())
      if (ch->visible() && ch->hitTestPoint(stageX, stageY, true)) return true;
  return false;
}

// Null when the topmost ancestor is not a Stage, that is, when the object is not on one.
Stage* DisplayObject::stage() const {
  const DisplayObject* cur = this;
  while (cur->parent_) cur = cur->parent_;
  return dynamic_cast<Stage*>(const_cast<DisplayObject*>(cur));
}

// Gives the ancestor directly below the stage, or the object itself if it sits there. A detached
// tree, and the stage itself, give null.
DisplayObject* DisplayObject::root() const {
  const DisplayObject* cur = this;
  while (cur->parent_ && !dynamic_cast<const Stage*>(cur->parent_)) cur = cur->parent_;
  return cur->parent_ ? const_cast<DisplayObject*>(cur) : nullptr;
}

EventDispatcher* DisplayObject::bubbleParent() const {
  return parent_;
}

void DisplayObject::renderContent(cairo_t*, double) const {}

// The old mask is released before its reference is replaced, as the assignment may destroy it. A
// counter rather than a flag lets one object mask several others, and setting the same mask again
// leaves it unchanged.
void DisplayObject::setMask(std::shared_ptr<DisplayObject> mask) {
  if (mask_) --mask_->maskedCount_;
  mask_ = std::move(mask);
  if (mask_) ++mask_->maskedCount_;
}

bool DisplayObject::insideMask(const Point& parentPoint) const {
  // The mask may sit elsewhere in the tree, since its bounds are brought into this object's
  // parent's space.
  return !mask_ || mask_->getBounds(parent_).containsPoint(parentPoint);
}

void DisplayObject::renderTree(cairo_t* cr, double parentAlpha) const {
  // A zero scale must stop here: cairo cannot invert such a matrix and would put the context into
  // an error state that blocks later drawing.
  if (!visible_ || alpha_ <= 0 || scaleX_ == 0 || scaleY_ == 0 || isMask()) return;
  cairo_save(cr);
  if (mask_) {
    // The clip is set before the object's own transform because these bounds are in the parent's
    // space.
    Rectangle clip = mask_->getBounds(parent_);
    cairo_rectangle(cr, clip.x, clip.y, clip.width, clip.height);
    cairo_clip(cr);
  }
  Matrix m = transformationMatrix();
  cairo_matrix_t cm;
  cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
  cairo_transform(cr, &cm);
  // Alpha multiplies down the tree: 0.5 inside a parent at 0.5 draws at 0.25.
  renderContent(cr, parentAlpha * alpha_);
  cairo_restore(cr);
}

void DisplayObject::drawTo(cairo_t* cr, bool) const {
  // Drawn in its own space at full alpha, as a bitmap snapshot of it.
  if (visible_) renderContent(cr, 1.0);
}

}  // namespace platform::classic
