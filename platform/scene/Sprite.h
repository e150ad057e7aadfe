#pragma once
// The plain container of the scene graph, with an optional clip rectangle
// (in its own coordinates) that limits drawing, hit tests and bounds.

#include <optional>

#include "platform/scene/DisplayObjectContainer.h"

namespace platform {

class Sprite : public DisplayObjectContainer {
  PLATFORM_OBJECT(Sprite)
 public:
  Sprite();
  ~Sprite() override;

  const std::optional<Rectangle>& clipRect() const { return clipRect_; }
  void setClipRect(std::optional<Rectangle> r) { clipRect_ = std::move(r); }

  Rectangle getBounds(const DisplayObject* targetSpace) const override;
  DisplayObject* hitTest(const Point& localPoint, bool forTouch = false) override;
  void render(Painter& painter, double parentAlpha) override;

 private:
  std::optional<Rectangle> clipRect_;
};

using SpriteRef = std::shared_ptr<Sprite>;

}  // namespace platform
