#pragma once
// The film's time bar (layout element "TimelineBar"): a horizontal track in
// which an "available" part shows how much of the track the range takes at
// `unit` pixels per step, a "used" part grows from the left to the current
// position and a knob sits at its end. Drags and taps move the position as
// on a slider. Subclasses may replace updateAvailableSkin and
// updateUsedSkin; the bar reaches them only through these virtual calls.
// unit and the knob's diameter follow the screen profile's scale.

#include <cstdint>

#include "engine/widgets/SlideControl.h"

namespace tarvine {

class TimelineBar : public SlideControl {
  PLATFORM_OBJECT(TimelineBar)
 public:
  TimelineBar();
  ~TimelineBar() override;

  // Routes the slider's recomputation through updateAvailableSkin.
  void updateAvailable(bool resize = false) final { updateAvailableSkin(resize); }
  // Sizes the available part from the range and the unit, then the used part.
  virtual void updateAvailableSkin(bool resize = false);
  // Paints the used part in a colour without changing usedColor.
  virtual void setUsedColorOnce(uint32_t color);

  uint32_t availableColor() const { return _availableColor; }
  void setAvailableColor(uint32_t v) { _availableColor = v; }
  double availableAlpha() const { return _availableAlpha; }
  void setAvailableAlpha(double v) { _availableAlpha = v; }
  // Only stored: no part is drawn for them.
  uint32_t cacheColor() const { return _cacheColor; }
  void setCacheColor(uint32_t v) { _cacheColor = v; }
  double cacheAlpha() const { return _cacheAlpha; }
  void setCacheAlpha(double v) { _cacheAlpha = v; }
  double slideHeight() const { return thickness_; }
  void setSlideHeight(double v) { thickness_ = v; }
  double paddingLeft() const { return paddingStart_; }
  void setPaddingLeft(double v) { paddingStart_ = v; }
  double paddingRight() const { return paddingEnd_; }
  void setPaddingRight(double v) { paddingEnd_ = v; }
  double buoyHeight() const { return knobSize_; }
  void setBuoyHeight(double v) { knobSize_ = v; }

  const platform::CanvasRef& availableSkin() const { return _availableSkin; }

 private:
  uint32_t _cacheColor = 0;
  double _cacheAlpha = 1;
};

using TimelineBarRef = std::shared_ptr<TimelineBar>;

}  // namespace tarvine
