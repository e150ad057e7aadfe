#pragma once
// The vertical slider (layout element "VSlide"): the used part grows upwards
// from the usable track's lower end (its zero lies availableLength() below
// the track's top, its maximum at the top). Its knob has an outline, and its
// default sizes and unit follow the screen profile's scale.

#include <cstdint>

#include "engine/widgets/SlideControl.h"

namespace tarvine {

class VSlide : public SlideControl {
  PLATFORM_OBJECT(VSlide)
 public:
  VSlide();
  ~VSlide() override;

  double slideWidth() const { return thickness_; }
  void setSlideWidth(double v) { thickness_ = v; }
  double paddingTop() const { return paddingStart_; }
  void setPaddingTop(double v) { paddingStart_ = v; }
  double paddingBottom() const { return paddingEnd_; }
  void setPaddingBottom(double v) { paddingEnd_ = v; }
  double buoyWidth() const { return knobSize_; }
  void setBuoyWidth(double v) { knobSize_ = v; }
  uint32_t buoyLineColor() const { return knobLineColor_; }
  void setBuoyLineColor(uint32_t v) { knobLineColor_ = v; }
  double buoyLineThickness() const { return knobLineThickness_; }
  void setBuoyLineThickness(double v) { knobLineThickness_ = v; }
};

using VSlideRef = std::shared_ptr<VSlide>;

}  // namespace tarvine
