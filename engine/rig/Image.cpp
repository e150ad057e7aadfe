/*
 * Draws a textured image limited to an optional clip rectangle and answers hit tests on atlas
 * regions in root texture pixels. Drawing takes the clip from local coordinates to stage bounds,
 * then back through the inverse transform and on to the current surface, where the painter applies
 * it. Without a clip, or without a region to test, the work falls through to the platform's image.
 */
#include "engine/rig/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Painter.h"
#include "platform/scene/Stage.h"

namespace tarvine {

using platform::Point;
using platform::Rectangle;
using platform::Value;

const platform::ClassInfo& Image::staticClassInfo() {
  static const platform::ClassInfo info =
      platform::ClassBuilder<Image>("Image", &platform::Image::staticClassInfo())
          .field("usePixelHitTest", &Image::usePixelHitTest)
          .custom(
              "owner",
              [](const Image& i) {
                // The owner is held weakly, so once it has been destroyed the field reads as null.
                auto o = i.owner();
                return o ? Value(o) : Value(nullptr);
              },
              [](Image& i, const Value& v) { i.setOwner(v.as<platform::Object>()); })
          .build();
  return info;
}

Image::Image(platform::TextureRef texture, bool pixelHitTest)
    : platform::Image(std::move(texture)), usePixelHitTest(pixelHitTest) {}

Image::~Image() = default;

void Image::setClipRect(const std::optional<Rectangle>& value) {
  if (mClipRect && value)
    *mClipRect = *value;
  else
    mClipRect = value;
}

std::optional<Rectangle> Image::getClipRect(const platform::DisplayObject* targetSpace,
                                            Rectangle* resultRect) const {
  // With no clip set, resultRect is left untouched.
  if (!mClipRect) return std::nullopt;
  Rectangle out;
  platform::Matrix m = getTransformationMatrix(targetSpace);
  const Rectangle& r = *mClipRect;
  const Point corners[4] = {
      {r.left(), r.top()}, {r.left(), r.bottom()}, {r.right(), r.top()}, {r.right(), r.bottom()}};
  // The infinite starting bounds let the first corner set all four. All corners are needed because
  // of rotation: a 10 by 4 clip turned a quarter has bounds 4 wide and 10 high.
  double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
  for (const Point& c : corners) {
    Point p = m.transformPoint(c);
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  }
  out.setTo(minX, minY, maxX - minX, maxY - minY);
  if (resultRect) *resultRect = out;
  return out;
}

void Image::render(platform::Painter& painter, double parentAlpha) {
  if (!mClipRect) {
    platform::Image::render(painter, parentAlpha);
    return;
  }
  const platform::DisplayObject* space = stage();
  Rectangle clip = *getClipRect(space);
  // From the stage (or the root's space) to the surface being drawn on.
  platform::Matrix toSurface = fromSpace(getTransformationMatrix(space));
  // toSurface is a copy, so this concat leaves the inverse cached by fromSpace() unchanged.
  toSurface.concat(painter.currentMatrix());
  // A transform without a finite inverse gives no usable rectangle, so nothing is drawn.
  if (!std::isfinite(toSurface.a) || !std::isfinite(toSurface.tx)) return;
  Rectangle onSurface = toSurface.transformBounds(clip);

  painter.clipDevice(onSurface);
  if (!painter.clipBounds().isEmpty()) platform::Image::render(painter, parentAlpha);
}

const platform::Matrix& Image::fromSpace(const platform::Matrix& toSpace) const {
  // hasInverse_ forces the first computation, when toSpace_ holds no real key yet.
  if (!hasInverse_ || !(toSpace == toSpace_)) {
    toSpace_ = toSpace;
    fromSpace_ = toSpace.inverted();
    hasInverse_ = true;
  }
  return fromSpace_;
}

platform::DisplayObject* Image::hitTest(const Point& localPoint, bool forTouch) {
  if (forTouch && (!visible() || !touchable())) return nullptr;
  auto region = usePixelHitTest ? std::dynamic_pointer_cast<platform::SubTexture>(texture()) : nullptr;
  if (!region) return platform::Image::hitTest(localPoint, forTouch);
  // Recorded before the bounds check, so a miss also updates it.
  _textureA = region;
  double w = region->width(), h = region->height();
  if (!Rectangle(0, 0, w, h).containsPoint(localPoint)) return nullptr;
  platform::ConcreteTexture* root = region->root();
  // The point is scaled to fractions of the region first: (10, 5) in a 40 by 20 region becomes
  // (0.25, 0.25).
  Point uv = region->transformationMatrixToRoot().transformPoint(Point(localPoint.x / w, localPoint.y / h));
  double px = uv.x * root->width(), py = uv.y * root->height();
  if (!textureAtlas || !textureAtlas->bitmapData()) return nullptr;
  const platform::BitmapData& bitmap = *textureAtlas->bitmapData();
  // Threshold 0: every pixel of the bitmap counts.
  return Rectangle(0, 0, bitmap.width(), bitmap.height()).contains(px, py) ? this : nullptr;
}

void Image::resetTexCoords() {
  // Bit 0 of the vertex number is u and bit 1 is v, so vertex 2 gets (0, 1).
  setTexCoords(0, 0, 0);
  setTexCoords(1, 1, 0);
  setTexCoords(2, 0, 1);
  setTexCoords(3, 1, 1);
}

void Image::setPosition(int vertexID, double x, double y) {
  setVertexPosition(vertexID, x, y);
}

}  // namespace tarvine
