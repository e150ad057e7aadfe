#pragma once
// A horizontal value bar (layout element "progressBar"): a fill growing from
// the left edge in proportion to the value and a round knob on the fill's
// right end that the user drags ("progress" per move, "progress.end" at the
// end). A touch that begins on the bar moves the fill's end to the touched
// point and sends "progress.end". The track under the fill, when wanted, is
// the panel background (backgroundColor).
//
// Values from touches stay within minimum..maximum, and a range of zero
// width draws an empty fill.

#include <cstdint>
#include <memory>

#include "engine/layout/Group.h"
#include "engine/widgets/ProgressEvent.h"
#include "platform/scene/Canvas.h"
#include "platform/scene/Image.h"
#include "platform/scene/Texture.h"

namespace vornGesture {
class VornGestureEvent;
}

namespace tarvine {

class ProgressBar : public Group {
  PLATFORM_OBJECT(ProgressBar)
 public:
  ProgressBar();
  ~ProgressBar() override;

  // Also releases the knob texture.
  void dispose() override;
  // Draws the fill and the knob and sets the knob's drag up (the panel's own
  // set-up is not run).
  void initialize() override;
  void updateDisplayList() override;
  virtual void onTouch(platform::Event& e);

  double minimum() const { return _minimum; }
  // Also sets the value to the same number; nothing is redrawn.
  void setMinimum(double v);
  double maximum() const { return _maximum; }
  // The value is left as it is; nothing is redrawn.
  void setMaximum(double v) { _maximum = v; }
  double value() const { return _value; }
  // Clamped into the range; the bar shows it at the next relayout.
  void setValue(double v);
  uint32_t fillColor() const { return _fillColor; }
  void setFillColor(uint32_t v) { _fillColor = v; }
  double fillAlpha() const { return _fillAlpha; }
  void setFillAlpha(double v) { _fillAlpha = v; }
  uint32_t buoyColor() const { return _buoyColor; }
  void setBuoyColor(uint32_t v) { _buoyColor = v; }
  double buoyAlpha() const { return _buoyAlpha; }
  void setBuoyAlpha(double v) { _buoyAlpha = v; }

  const platform::CanvasRef& fillSkin() const { return _fillSkin; }
  const platform::ImageRef& buoySkin() const { return _buoySkin; }

 private:
  // The fill's share of the bar for the value (0 for an empty range).
  double ratio() const;
  // Moves the fill's end (and the knob) to x and sets the value from it.
  void moveTo(double x);
  void onKnobChanged(vornGesture::VornGestureEvent& e);
  void onKnobEnded(vornGesture::VornGestureEvent& e);

  platform::CanvasRef _fillSkin;
  uint32_t _fillColor = 0;
  double _fillAlpha = 1;
  platform::ImageRef _buoySkin;
  platform::ConcreteTextureRef _buoySkinTexture;
  uint32_t _buoyColor = 0;
  double _buoyAlpha = 1;
  double _minimum = 0;
  double _maximum = 100;
  double _value = 0;
  std::shared_ptr<ProgressEvent> progressEvent;
  std::shared_ptr<ProgressEvent> progressEndEvent;
};

using ProgressBarRef = std::shared_ptr<ProgressBar>;

}  // namespace tarvine
