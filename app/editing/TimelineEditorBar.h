#pragma once
// The editor's step bar (layout element "TimelineEditorBar"): the film time
// bar turned into a step picker. The controllers set minimum 0, maximum the
// index of the last step and value the open step; the bar draws one round
// dot per step along its track (the last one with a white plus in it),
// hides the used segment so that only the buoy marks the open step, and
// gives the buoy a second look while the open step is marked changed.
//
// The usable part of the track is (maximum - minimum) * unit pixels long,
// capped at 0.9 of the track. Dots are floor(usable / span) pixels across
// (unit for a single step); when that is 1 pixel or less the dots of the
// previous layout stay. Dots are rebuilt at every layout and every change of
// minimum or maximum; the buoy moves at every change of value. Drags and
// taps report whole steps through the base bar's progress events. The three
// textures redraw themselves after a lost drawing context and are released
// by dispose.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/widgets/TimelineBar.h"
#include "platform/scene/Image.h"

namespace kestrova::app {

class TimelineEditorBar : public tarvine::TimelineBar {
  PLATFORM_OBJECT(TimelineEditorBar)
 public:
  // The usable part of the track never takes more than this share of it.
  static constexpr double kAvailableShare = 0.9;
  // Thickness of the plus on the last step's dot, in pixels.
  static constexpr double kPlusStroke = 4;

  TimelineEditorBar();
  ~TimelineEditorBar() override;

  void dispose() override;
  void initialize() override;
  void updateUsedSkin(bool fullHeight = false) override;
  void updateAvailableSkin(bool fullHeight = false) override;

  // Write-only in use: the buoy shows the changed look while true.
  void setChanged(bool value);
  bool changed() const { return _changed; }
  uint32_t unitColor() const { return _unitColor; }
  void setUnitColor(uint32_t v) { _unitColor = v; }
  double unitAlpha() const { return _unitAlpha; }
  void setUnitAlpha(double v) { _unitAlpha = v; }
  uint32_t buoyChangedColor() const { return _buoyChangedColor; }
  void setBuoyChangedColor(uint32_t v) { _buoyChangedColor = v; }
  double buoyChangedAlpha() const { return _buoyChangedAlpha; }
  void setBuoyChangedAlpha(double v) { _buoyChangedAlpha = v; }

  // The dots shown, in step order.
  const std::vector<std::shared_ptr<platform::Image>>& unitSkinArray() const { return unitSkinArray_; }
  // The dot diameter of the last rebuild (0 before any).
  double unitDiameter() const { return unitDiameter_; }
  const platform::ConcreteTextureRef& unitSkinTexture() const { return _unitSkinTexture; }
  const platform::ConcreteTextureRef& unitSkinAddTexture() const { return _unitSkinAddTexture; }
  const platform::ConcreteTextureRef& buoySkinChangedTexture() const { return _buoySkinChangedTexture; }

 private:
  // A texture of a filled circle of diameter d, with a white plus over it
  // when `plus`; it redraws itself after a lost context (warning first when
  // warning is not empty).
  platform::ConcreteTextureRef circle(double d, uint32_t color, double alpha, bool plus, const char* warning);
  void rebuildUnits(double available, double span);

  uint32_t _unitColor = 0;
  double _unitAlpha = 1;
  uint32_t _buoyChangedColor = 0;
  double _buoyChangedAlpha = 1;
  bool _changed = false;
  platform::ConcreteTextureRef _unitSkinTexture;
  platform::ConcreteTextureRef _unitSkinAddTexture;
  platform::ConcreteTextureRef _buoySkinChangedTexture;
  std::vector<std::shared_ptr<platform::Image>> unitSkinArray_;
  double unitDiameter_ = 0;
};

using TimelineEditorBarRef = std::shared_ptr<TimelineEditorBar>;

}  // namespace kestrova::app
