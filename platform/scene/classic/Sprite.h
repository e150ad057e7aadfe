/*
 * Plugs one Graphics object into the container's hooks for drawing, bounds and hit testing.
 */
#pragma once
// A classic container with its own vector graphics under its children.

#include "platform/scene/classic/DisplayObjectContainer.h"
#include "platform/scene/classic/Graphics.h"

namespace platform::classic {

class Sprite : public DisplayObjectContainer {
  PLATFORM_OBJECT(Sprite)
 public:
  Graphics& graphics() { return graphics_; }
  const Graphics& graphics() const { return graphics_; }
  // Covers the sprite's own drawing only, not its children.
  Rectangle contentBounds() const override { return graphics_.bounds(); }
  bool hitContent(const Point& local) const override { return graphics_.hitTest(local); }

 protected:
  // Overriding this instead of renderContent leaves the base class to draw the children
  // afterwards.
  void renderOwn(cairo_t* cr, double alpha) const override { graphics_.render(cr, alpha); }

 private:
  Graphics graphics_;
};

using SpriteRef = std::shared_ptr<Sprite>;

}  // namespace platform::classic
