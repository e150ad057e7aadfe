#pragma once
// A coloured glow around the opaque parts of an object, drawn beneath it:
// the object's alpha blurred by `blur` points (a triple box blur), multiplied
// by `strength` and tinted with `color` at `alpha`.
//
// The object is drawn alone every time; the glow made from that drawing is
// kept and drawn again while the drawing and the filter's settings stay the
// same (a subtitle that shows one line for many frames blurs it once), so
// the pictures are the same as with a glow made anew. glowsMade() counts the
// glows made.

#include <cstdint>

#include "platform/runtime/BitmapData.h"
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
  void dispose() override;

  int glowsMade() const { return glowsMade_; }

 private:
  // The glow of `drawn` (the object alone, in device pixels) with the blur radius `radius`.
  BitmapDataRef makeGlow(const BitmapData& drawn, int radius) const;
  // The last drawing and the glow made from it, with the settings it was made with.
  struct Kept {
    BitmapDataRef drawn;
    BitmapDataRef glow;
    int radius = -1;
    uint32_t color = 0;
    double alpha = 0, strength = 0;
  };
  bool keptFits(const BitmapData& drawn, int radius) const;

  Kept kept_;
  int glowsMade_ = 0;
  uint32_t color_;
  double alpha_;
  double blur_;
  double strength_;
};

}  // namespace platform
