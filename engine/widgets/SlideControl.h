#pragma once
// The common body of the sliders (HSlide, VSlide) and the film time bar
// (TimelineBar): a track inside the control, a "used" part growing from the
// start of the usable track (rightwards, or upwards when vertical) and a
// round knob at its end. The usable track is (maximum - minimum) * unit
// pixels long, or the whole track when that is shorter. A drag anywhere on
// the control moves the used part by the finger's movement ("progress.begin",
// "progress" per move, "progress.end"); a tap jumps to the tapped point
// ("progress", then "progress.end" 500 ms later). Values chosen by touch are
// whole numbers within minimum..maximum. Events carry the value in
// bytesLoaded and the maximum in bytesTotal.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/layout/PanelControl.h"
#include "engine/widgets/ProgressEvent.h"
#include "platform/scene/Canvas.h"
#include "platform/scene/Image.h"
#include "platform/scene/Texture.h"
#include "platform/scene/Touch.h"

namespace vornGesture {
class VornGestureEvent;
}

namespace tarvine {

class SlideControl : public PanelControl {
  PLATFORM_OBJECT(SlideControl)
 public:
  ~SlideControl() override;

  platform::Rectangle getBounds(const platform::DisplayObject* targetSpace) const override;
  // Anywhere inside the control's box hits the control itself.
  platform::DisplayObject* hitTest(const platform::Point& localPoint, bool forTouch = false) override;
  // Draws the skins and sets the gestures up (the panel's own set-up is not run).
  void initialize() override;
  void updateDisplayList() override;
  // Also releases the knob texture.
  void dispose() override;

  // The tap: acts on a touch in phase "ended".
  virtual void onTouch(const platform::TouchRef& touch);
  virtual void onBegan(vornGesture::VornGestureEvent& e);
  virtual void onChanged(vornGesture::VornGestureEvent& e);
  virtual void onEnded(vornGesture::VornGestureEvent& e);
  // Recomputes the usable length of the track, then the used part.
  virtual void updateAvailable(bool resize = false);
  // Sizes the used part and places the knob from the value.
  virtual void updateUsedSkin(bool resize = false);

  double minimum() const { return _minimum; }
  void setMinimum(double v);
  double maximum() const { return _maximum; }
  void setMaximum(double v);
  double value() const { return _value; }
  // Clamped into the range; sends no event.
  void setValue(double v);
  uint32_t slideColor() const { return _slideColor; }
  void setSlideColor(uint32_t v) { _slideColor = v; }
  double slideAlpha() const { return _slideAlpha; }
  void setSlideAlpha(double v) { _slideAlpha = v; }
  uint32_t usedColor() const { return _usedColor; }
  void setUsedColor(uint32_t v) { _usedColor = v; }
  double usedAlpha() const { return _usedAlpha; }
  void setUsedAlpha(double v) { _usedAlpha = v; }
  uint32_t buoyColor() const { return _buoyColor; }
  void setBuoyColor(uint32_t v) { _buoyColor = v; }
  double buoyAlpha() const { return _buoyAlpha; }
  void setBuoyAlpha(double v) { _buoyAlpha = v; }
  double unit() const { return _unit; }
  void setUnit(double v) { _unit = v; }
  // The knob (null without one). Setting it only stores it.
  const platform::DisplayObjectRef& buoySkin() const { return _buoySkin; }
  void setBuoySkin(const platform::DisplayObjectRef& v) { _buoySkin = v; }

  // The usable length of the track (along the control's axis).
  double availableLength() const { return available_; }
  const std::shared_ptr<ViewControl>& slideGroup() const { return slideGroup_; }
  const platform::CanvasRef& slideSkin() const { return _slideSkin; }
  const platform::CanvasRef& usedSkin() const { return _usedSkin; }
  const platform::ConcreteTextureRef& buoyTexture() const { return buoyTexture_; }

 public:
  // What distinguishes the controls built on this one.
  struct Setup {
    bool vertical = false;
    double padding = 2;         // at both ends of the track
    double thickness = 10;      // of the track as shown
    double knobSize = 48;       // diameter
    double drawnThickness = 10; // of the canvases before they are stretched
    double unit = 20;
    uint32_t knobLineColor = 0;
    double knobLineThickness = 0;  // 0: no outline
    std::string restoreWarning;
    bool withAvailableSkin = false;  // a part showing the usable track
  };

 protected:
  explicit SlideControl(const Setup& setup);

  // The length along the axis of a display object, and setting it.
  double lengthOf(const platform::DisplayObject& o) const { return vertical_ ? o.height() : o.width(); }
  void setLengthOf(platform::DisplayObject& o, double v) const {
    if (vertical_) o.setHeight(v);
    else o.setWidth(v);
  }
  double crossOf(const platform::DisplayObject& o) const { return vertical_ ? o.width() : o.height(); }
  void setCrossOf(platform::DisplayObject& o, double v) const {
    if (vertical_) o.setWidth(v);
    else o.setHeight(v);
  }
  // Puts the used part (of length `used`) and the knob in place.
  void placeUsed(double used);
  void dispatchValue(ProgressEvent& event);
  // The tap gesture's callback, and the end event 500 ms after a tap.
  void onTap(vornGesture::VornGestureEvent& e);
  void dispatchEnd();
  // For controls that size the usable track themselves (updateAvailable
  // overridden): the length touches and the used part are measured against.
  void setAvailableLength(double length) { available_ = length; }

  bool vertical_;
  double paddingStart_, paddingEnd_;
  double thickness_;
  double knobSize_;
  double drawnThickness_;
  uint32_t knobLineColor_;
  double knobLineThickness_;
  std::shared_ptr<ViewControl> slideGroup_;
  platform::CanvasRef _slideSkin;
  platform::CanvasRef _availableSkin;
  platform::CanvasRef _usedSkin;
  uint32_t _availableColor = 0;
  double _availableAlpha = 1;

 private:
  std::string restoreWarning_;
  bool withAvailableSkin_;
  uint32_t _slideColor = 0xD0D0D0;
  double _slideAlpha = 1;
  uint32_t _usedColor = 0;
  double _usedAlpha = 1;
  uint32_t _buoyColor = 0;
  double _buoyAlpha = 1;
  double _minimum = 0, _maximum = 100, _value = 0;
  double _unit;
  platform::DisplayObjectRef _buoySkin;
  platform::ConcreteTextureRef buoyTexture_;
  std::shared_ptr<ProgressEvent> progressEvent, progressBeginEvent, progressEndEvent;
  double available_ = 0;       // usable track length
  double dragLength_ = 0;      // used length during a drag
  double dragAvailable_ = 0;   // the usable length taken for the drag's ratio
  double percent_ = 0;
};

}  // namespace tarvine
