#pragma once
// A coloured glow around the opaque parts of an object, drawn beneath it:
// the object's alpha blurred by `blur` points (a triple box blur), multiplied
// by `strength` and tinted with `color` at `alpha`.

#include <cstdint>

#include "platform/scene/FragmentFilter.h"

namespace platform {

class GlowFilter : public FragmentFilter {
 public:
  GlowFilter(uint32_t color = 0xffff00, double alpha = 1.0, double blur = 4.0, double strength = 1.0)
      : color_(color & 0xffffff), alpha_(alpha), blur_(blur), strength_(strength) {}

  uint32_t color() const { return color_; }
  void setColor(uint32_t c) { color_ = c & 0xffffff; }
  double alpha() const { return alpha_; }
  void setAlpha(double a) { alpha_ = a; }
  double blur() const { return blur_; }
  void setBlur(double b) { blur_ = b; }
  double strength() const { return strength_; }
  void setStrength(double s) { strength_ = s; }

  void renderFiltered(Painter& painter, DisplayObject& obj, double parentAlpha) override;

 private:
  uint32_t color_;
  double alpha_;
  double blur_;
  double strength_;
};

}  // namespace platform
