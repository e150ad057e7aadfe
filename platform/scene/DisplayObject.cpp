/*
 * Turns a node's position, pivot, scale, skew and rotation into a matrix and uses it for bounds,
 * hit tests and coordinate conversion. The setters only store values and mark the cached matrix
 * stale; transformationMatrix() rebuilds it on the next read. getTransformationMatrix() chains
 * these matrices along the parent links, and the geometry queries build on that.
 * setTransformationMatrix() goes the other way and derives the separate values from a matrix.
 * Parent pointers are only read here; the container sets them.
 */
#include "platform/scene/DisplayObject.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/scene/DisplayObjectContainer.h"
#include "platform/scene/Painter.h"
#include "platform/scene/Stage.h"
#include "platform/core/MethodBind.h"

namespace platform {

namespace {
bool equivalent(double a, double b, double eps = 0.0001) {
  return a - eps < b && a + eps > b;
}

double normalizeAngle(double a) {
  constexpr double pi = std::numbers::pi;
  // Infinity would keep the loops below running forever, so non-finite values pass through
  // unchanged. A finite 3π/2 becomes -π/2.
  if (!std::isfinite(a)) return a;
  while (a < -pi) a += 2 * pi;
  while (a > pi) a -= 2 * pi;
  return a;
}
}  // namespace

// Publishes the properties and methods under their string names. Pointers to virtual members such
// as setWidth still dispatch to a subclass's override.
const ClassInfo& DisplayObject::staticClassInfo() {
  static const ClassInfo info =
      ClassBuilder<DisplayObject>("DisplayObject", &EventDispatcher::staticClassInfo())
          .prop("x", &DisplayObject::x, &DisplayObject::setX)
          .prop("y", &DisplayObject::y, &DisplayObject::setY)
          .prop("pivotX", &DisplayObject::pivotX, &DisplayObject::setPivotX)
          .prop("pivotY", &DisplayObject::pivotY, &DisplayObject::setPivotY)
          .prop("scaleX", &DisplayObject::scaleX, &DisplayObject::setScaleX)
          .prop("scaleY", &DisplayObject::scaleY, &DisplayObject::setScaleY)
          .prop("skewX", &DisplayObject::skewX, &DisplayObject::setSkewX)
          .prop("skewY", &DisplayObject::skewY, &DisplayObject::setSkewY)
          .prop("rotation", &DisplayObject::rotation, &DisplayObject::setRotation)
          .prop("alpha", &DisplayObject::alpha, &DisplayObject::setAlpha)
          .prop("visible", &DisplayObject::visible, &DisplayObject::setVisible)
          .prop("touchable", &DisplayObject::touchable, &DisplayObject::setTouchable)
          .prop("name", &DisplayObject::name, &DisplayObject::setName)
          .prop("width", &DisplayObject::width, &DisplayObject::setWidth)
          .prop("height", &DisplayObject::height, &DisplayObject::setHeight)
          .method("removeFromParent", platform::bindMethod(&DisplayObject::removeFromParent))
          .method("dispose", platform::bindMethod(&DisplayObject::dispose))
          .build();
  return info;
}

DisplayObject::DisplayObject() = default;
DisplayObject::~DisplayObject() = default;

// Like the other transform setters, marks the matrix stale only on a real change. Repeating the
// current value therefore also leaves a matrix given to overrideTransformationMatrix in force.
void DisplayObject::setX(double v) {
  if (x_ != v) {
    x_ = v;
    matrixDirty_ = true;
  }
}
void DisplayObject::setY(double v) {
  if (y_ != v) {
    y_ = v;
    matrixDirty_ = true;
  }
}
void DisplayObject::setPivotX(double v) {
  if (pivotX_ != v) {
    pivotX_ = v;
    matrixDirty_ = true;
  }
}
void DisplayObject::setPivotY(double v) {
  if (pivotY_ != v) {
    pivotY_ = v;
    matrixDirty_ = true;
  }
}
void DisplayObject::setScaleX(double v) {
  if (scaleX_ != v) {
    scaleX_ = v;
    matrixDirty_ = true;
  }
}
void DisplayObject::setScaleY(double v) {
  if (scaleY_ != v) {
    scaleY_ = v;
    matrixDirty_ = true;
  }
}
void DisplayObject::setSkewX(double v) {
  // Normalised before the comparison, because the stored angle is already in the normalised range.
  v = normalizeAngle(v);
  if (skewX_ != v) {
    skewX_ = v;
    matrixDirty_ = true;
  }
}
void DisplayObject::setSkewY(double v) {
  v = normalizeAngle(v);
  if (skewY_ != v) {
    skewY_ = v;
    matrixDirty_ = true;
  }
}
void DisplayObject::setRotation(double radians) {
  radians = normalizeAngle(radians);
  if (rotation_ != radians) {
    rotation_ = radians;
    matrixDirty_ = true;
  }
}
void DisplayObject::setAlpha(double v) {
  // Out-of-range values are clamped, not refused: 1.5 becomes 1 and -0.2 becomes 0.
  alpha_ = v < 0 ? 0 : (v > 1 ? 1 : v);
}

// Measured along the parent's axes, so rotation and skew count. Without a parent, the object's own
// matrix is still applied.
double DisplayObject::width() const {
  return getBounds(parent_).width;
}
double DisplayObject::height() const {
  return getBounds(parent_).height;
}

void DisplayObject::setWidth(double v) {
  setScaleX(1.0);
  double actual = width();
  // An object 50 wide at scale 1 asked for 100 gets scale 2. One with no width keeps scale 1, as
  // the division would have no usable result.
  if (actual != 0.0) setScaleX(v / actual);
}

void DisplayObject::setHeight(double v) {
  setScaleY(1.0);
  double actual = height();
  if (actual != 0.0) setScaleY(v / actual);
}

// Rebuilds the cache if a setter marked it stale, with shorter formulas for the common cases
// without skew or rotation. In each case the pivot point ends up at (x, y) in the parent.
const Matrix& DisplayObject::transformationMatrix() const {
  if (matrixDirty_) {
    matrixDirty_ = false;
    Matrix& m = matrix_;
    if (skewX_ == 0 && skewY_ == 0) {
      if (rotation_ == 0) {
        // With x 100, pivotX 10 and scaleX 2, tx is 80, and the pivot lands at 80 + 2 * 10 = 100.
        m.setTo(scaleX_, 0, 0, scaleY_, x_ - pivotX_ * scaleX_, y_ - pivotY_ * scaleY_);
      } else {
        double cs = std::cos(rotation_), sn = std::sin(rotation_);
        double a = scaleX_ * cs, b = scaleX_ * sn, c = scaleY_ * -sn, d = scaleY_ * cs;
        m.setTo(a, b, c, d, x_ - pivotX_ * a - pivotY_ * c, y_ - pivotX_ * b - pivotY_ * d);
      }
    } else {
      m.identity();
      // The order is scale, skew, rotation, then translation; swapping steps changes the resulting
      // shape.
      m.scale(scaleX_, scaleY_);
      double sx = std::sin(skewX_), cx = std::cos(skewX_), sy = std::sin(skewY_), cy = std::cos(skewY_);
      m.setTo(m.a * cy - m.b * sx, m.a * sy + m.b * cx, m.c * cy - m.d * sx, m.c * sy + m.d * cx,
              m.tx * cy - m.ty * sx, m.tx * sy + m.ty * cx);
      m.rotate(rotation_);
      m.translate(x_, y_);
      if (pivotX_ != 0 || pivotY_ != 0) {
        // Replaces the translation set above with one that takes the pivot through the finished
        // matrix.
        m.tx = x_ - m.a * pivotX_ - m.c * pivotY_;
        m.ty = y_ - m.b * pivotX_ - m.d * pivotY_;
      }
    }
  }
  return matrix_;
}

void DisplayObject::setTransformationMatrix(const Matrix& m) {
  constexpr double quarterPi = std::numbers::pi / 4.0;
  matrix_ = m;
  // Keeps m itself in use; a rebuild from the derived values could differ by rounding.
  matrixDirty_ = false;
  pivotX_ = pivotY_ = 0;
  x_ = m.tx;
  y_ = m.ty;
  // atan covers only half a turn, so a rotation by π comes out as scale -1 on both axes with
  // rotation 0.
  skewX_ = std::atan(-m.c / m.d);
  skewY_ = std::atan(m.b / m.a);
  // 0/0 occurs when an axis is scaled to nothing; its angle is then taken as 0.
  if (std::isnan(skewX_)) skewX_ = 0;
  if (std::isnan(skewY_)) skewY_ = 0;
  // Divides by whichever of cosine and sine is not near zero. For a quarter turn (a 0, b 1, c -1,
  // d 0) both skews are π/2, so the sine branch yields scales of 1.
  scaleY_ = (skewX_ > -quarterPi && skewX_ < quarterPi) ? m.d / std::cos(skewX_) : -m.c / std::sin(skewX_);
  scaleX_ = (skewY_ > -quarterPi && skewY_ < quarterPi) ? m.a / std::cos(skewY_) : m.b / std::sin(skewY_);
  // Equal skews amount to a plain rotation, so they are stored as one.
  if (equivalent(skewX_, skewY_)) {
    rotation_ = skewX_;
    skewX_ = skewY_ = 0;
  } else {
    rotation_ = 0;
  }
}

Matrix DisplayObject::getTransformationMatrix(const DisplayObject* targetSpace) const {
  Matrix out;
  if (targetSpace == this) return out;
  if (targetSpace == parent_ || (targetSpace == nullptr && parent_ == nullptr)) return transformationMatrix();
  // Walking straight up is enough when the target is the top. Null also takes in the root's own
  // matrix, while passing base() stops before it.
  if (targetSpace == nullptr || targetSpace == base()) {
    for (const DisplayObject* cur = this; cur && cur != targetSpace; cur = cur->parent_)
      out.concat(cur->transformationMatrix());
    return out;
  }
  // For a direct child, inverting its matrix saves the ancestor search.
  if (targetSpace->parent_ == this) {
    out = targetSpace->transformationMatrix();
    out.invert();
    return out;
  }
  // General case: through the common ancestor.
  std::vector<const DisplayObject*> ancestors;
  for (const DisplayObject* cur = this; cur; cur = cur->parent_) ancestors.push_back(cur);
  const DisplayObject* common = nullptr;
  // Climbs from the target until it meets one of this object's ancestors. If there is none, common
  // stays null and both walks below run up to their roots.
  for (const DisplayObject* cur = targetSpace; cur && !common; cur = cur->parent_)
    for (const DisplayObject* a : ancestors)
      if (a == cur) {
        common = cur;
        break;
      }
  // Unrelated objects: both measured from their own roots.
  for (const DisplayObject* cur = this; cur != common; cur = cur->parent_)
    out.concat(cur->transformationMatrix());
  Matrix back;
  for (const DisplayObject* cur = targetSpace; cur != common; cur = cur->parent_)
    back.concat(cur->transformationMatrix());
  // back leads from the target up to the common ancestor, so its inverse leads down. For siblings
  // at x 30 and x 10, this object's origin lands at 30 - 10 = 20.
  back.invert();
  out.concat(back);
  return out;
}

Rectangle DisplayObject::getBounds(const DisplayObject* targetSpace) const {
  Point p = getTransformationMatrix(targetSpace).transformPoint({0, 0});
  return {p.x, p.y, 0, 0};
}

DisplayObject* DisplayObject::hitTest(const Point& localPoint, bool forTouch) {
  if (forTouch && (!visible_ || !touchable_)) return nullptr;
  if (mask_ && !hitTestMask(localPoint)) return nullptr;
  // Calls the virtual getBounds, so a subclass that overrides it gets a rectangular hit test
  // without overriding this.
  return getBounds(this).containsPoint(localPoint) ? this : nullptr;
}

bool DisplayObject::hitTestMask(const Point& localPoint) const {
  if (!mask_) return true;
  Point p = localPoint;
  if (mask_->stage() || mask_->parent_) {
    p = getTransformationMatrix(mask_.get()).transformPoint(localPoint);
  } else {
    // A mask outside the tree lies in this object's own space.
    p = mask_->transformationMatrix().inverted().transformPoint(localPoint);
  }
  // Passing false skips the visible and touchable checks, so a hidden mask still defines the area.
  return mask_->hitTest(p, false) != nullptr;
}

bool DisplayObject::hasVisibleArea() const {
  return alpha_ != 0 && visible_ && scaleX_ != 0 && scaleY_ != 0;
}

// The root's own transform is left out, so for an object without a parent the point comes back
// unchanged.
Point DisplayObject::localToGlobal(const Point& localPoint) const {
  return getTransformationMatrix(base()).transformPoint(localPoint);
}

Point DisplayObject::globalToLocal(const Point& globalPoint) const {
  Matrix m = getTransformationMatrix(base());
  m.invert();
  return m.transformPoint(globalPoint);
}

DisplayObject* DisplayObject::base() const {
  const DisplayObject* cur = this;
  while (cur->parent_) cur = cur->parent_;
  return const_cast<DisplayObject*>(cur);
}

Stage* DisplayObject::stage() const {
  return dynamic_cast<Stage*>(base());
}

// Null for a detached tree and also for the stage itself, which has no parent.
DisplayObject* DisplayObject::root() const {
  const DisplayObject* cur = this;
  while (cur->parent_) {
    if (dynamic_cast<const Stage*>(cur->parent_)) return const_cast<DisplayObject*>(cur);
    cur = cur->parent_;
  }
  return nullptr;
}

void DisplayObject::removeFromParent(bool dispose) {
  // The parent may hold the last reference, so this object can be gone once the call returns;
  // nothing here touches it afterwards.
  if (parent_)
    parent_->removeChild(this, dispose);
  else if (dispose)
    this->dispose();
}

// Does not detach the object: it stays in its parent's list, where hitTestChildren skips it by the
// disposed flag.
void DisplayObject::dispose() {
  disposed_ = true;
  removeEventListeners();
  std::vector<std::shared_ptr<void>> helpers = std::move(helpers_);  // they may touch this object as they go
  helpers_.clear();
}

void DisplayObject::render(Painter&, double) {}

// The identity matrix stands in for the object's own transform, and the smoothing flag has no
// effect. The cast is needed because rendering takes a non-const object.
void DisplayObject::drawTo(cairo_t* cr, bool) const {
  Painter painter(cr);
  painter.renderWithMatrix(*const_cast<DisplayObject*>(this), Matrix(), 1.0);
}

EventDispatcher* DisplayObject::bubbleParent() const {
  return parent_;
}

void DisplayObject::deliverToListeners(DisplayObject& obj, Event& event) {
  obj.invokeListeners(event);
}

}  // namespace platform
