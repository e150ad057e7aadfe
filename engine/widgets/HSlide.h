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

  double slideHeight() const { return thickness_; }
  void setSlideHeight(double v) { thickness_ = v; }
  double paddingLeft() const { return paddingStart_; }
  void setPaddingLeft(double v) { paddingStart_ = v; }
  double paddingRight() const { return paddingEnd_; }
  void setPaddingRight(double v) { paddingEnd_ = v; }
  // Used when the knob is drawn (initialize).
  double buoyHeight() const { return knobSize_; }
  void setBuoyHeight(double v) { knobSize_ = v; }
};

using HSlideRef = std::shared_ptr<HSlide>;

}  // namespace tarvine
