#pragma once
// The drawn skins of the value controls (progress bar, sliders, time bar):
// bars are one-unit canvases stretched to size, and the round knob is a
// vector drawing rendered into a bitmap and made a texture, which redraws
// itself when the drawing context comes back after a loss.

#include <cstdint>
#include <functional>

#include "platform/core/Callable.h"
#include "platform/scene/Canvas.h"
#include "platform/scene/Texture.h"
#include "platform/scene/classic/Graphics.h"

namespace tarvine {

class ValueSkins {
 public:
  // A canvas holding one rectangle at (0, 0) of the given size and paint.
  static platform::CanvasRef bar(double width, double height, uint32_t color, double alpha);
  // Repaints a bar canvas in place (its stretch stays).
  static void repaint(platform::Canvas& bar, double width, double height, uint32_t color, double alpha);

  // One knob picture: a square bitmap of `size` pixels whose pixels start as
  // `initialPixel` (an ARGB value), with `draw` rendered into it.
  struct Picture {
    int size = 0;
    uint32_t initialPixel = 0;
    std::function<void(platform::classic::Graphics&)> draw;
  };
  // Makes the knob texture from picture(); when the drawing context is
  // restored, onRestore runs and the texture is drawn again from picture()
  // as it reads then. Both are usually bound to the control that owns the
  // knob: once it is gone the texture is no longer redrawn.
  static platform::ConcreteTextureRef knob(platform::Callable<Picture()> picture,
                                           platform::Callable<void()> onRestore);
};

}  // namespace tarvine
