/*
 * Adds an optional clip rectangle to the container by narrowing the base class's bounds, hit test
 * and drawing; without one, these calls pass straight through.
 */
#include "platform/scene/Sprite.h"

#include "platform/scene/Painter.h"

namespace platform {

const ClassInfo& Sprite::staticClassInfo() {
  static const ClassInfo info =
      ClassBuilder<Sprite>("Sprite", &DisplayObjectContainer::staticClassInfo()).build();
  return info;
}

Sprite::Sprite() = default;
Sprite::~Sprite() = default;

Rectangle Sprite::getBounds(const DisplayObject* targetSpace) const {
  Rectangle b = DisplayObjectContainer::getBounds(targetSpace);
  if (!clipRect_) return b;
  Rectangle clip = getTransformationMatrix(targetSpace).transformBounds(*clipRect_);
  Rectangle r = b.intersection(clip);
  // No overlap still yields a position: a zero-size box at the clip's top-left corner in the
  // target space.
  if (r.isEmpty()) return {clip.x, clip.y, 0, 0};
  return r;
}

DisplayObject* Sprite::hitTest(const Point& localPoint, bool forTouch) {
  if (clipRect_ && !clipRect_->containsPoint(localPoint)) return nullptr;
  return DisplayObjectContainer::hitTest(localPoint, forTouch);
}

void Sprite::render(Painter& painter, double parentAlpha) {
  if (clipRect_) {
    if (clipRect_->isEmpty()) return;
    // Set before the children draw, so that it applies to them.
    painter.clipLocal(*clipRect_);
  }
  DisplayObjectContainer::render(painter, parentAlpha);
}

}  // namespace platform
