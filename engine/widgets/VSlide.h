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

  double slideWidth() const { return _thickness; }
  void setSlideWidth(double v) { _thickness = v; }
  double paddingTop() const { return _paddingStart; }
  void setPaddingTop(double v) { _paddingStart = v; }
  double paddingBottom() const { return _paddingEnd; }
  void setPaddingBottom(double v) { _paddingEnd = v; }
  double buoyWidth() const { return _knobSize; }
  void setBuoyWidth(double v) { _knobSize = v; }
  uint32_t buoyLineColor() const { return _knobLineColor; }
  void setBuoyLineColor(uint32_t v) { _knobLineColor = v; }
  double buoyLineThickness() const { return _knobLineThickness; }
  void setBuoyLineThickness(double v) { _knobLineThickness = v; }
};

using VSlideRef = std::shared_ptr<VSlide>;

}  // namespace tarvine
