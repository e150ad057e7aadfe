#pragma once
// The horizontal slider (layout element "HSlide"): the used part grows
// rightwards from the track's left end. Its default sizes are plain pixels,
// the same on every screen profile.

#include "engine/widgets/SlideControl.h"

namespace tarvine {

class HSlide : public SlideControl {
  PLATFORM_OBJECT(HSlide)
 public:
  HSlide();
  ~HSlide() override;

  double slideHeight() const { return _thickness; }
  void setSlideHeight(double v) { _thickness = v; }
  double paddingLeft() const { return _paddingStart; }
  void setPaddingLeft(double v) { _paddingStart = v; }
  double paddingRight() const { return _paddingEnd; }
  void setPaddingRight(double v) { _paddingEnd = v; }
  // Used when the knob is drawn (initialize).
  double buoyHeight() const { return _knobSize; }
  void setBuoyHeight(double v) { _knobSize = v; }
};

using HSlideRef = std::shared_ptr<HSlide>;

}  // namespace tarvine
