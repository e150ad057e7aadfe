#pragma once
// The player's position slider: a value between a minimum and a maximum
// (seconds), a thumb the finger drags along a track. Not continuous: it
// reports ValueChanged only when the finger lifts. Touch down, lift inside,
// lift outside and a cancelled touch each send their own event to the
// actions added for it. Disabled, it takes no touches. Setting the value
// from code sends nothing.

#include <vector>

#include "platform/core/Callable.h"
#include "platform/native/Color.h"
#include "platform/native/Control.h"

namespace kestrova::shell {

enum class SliderEvent { TouchDown, TouchUpInside, TouchUpOutside, TouchCancel, ValueChanged, DragInside, DragOutside };

class PlayerSlider : public platform::native::Control {
 public:
  using Action = platform::Callable<void(PlayerSlider&)>;
  using Control::Control;

  double value() const { return value_; }
  void setValue(double value);
  double minimumValue() const { return minimum_; }
  double maximumValue() const { return maximum_; }
  void setMaximumValue(double maximum);
  bool isContinuous() const { return continuous_; }
  void setContinuous(bool continuous) { continuous_ = continuous; }
  void setMinimumTrackColor(const platform::native::Color& color) { minimumTrack_ = color; }
  void setMaximumTrackColor(const platform::native::Color& color) { maximumTrack_ = color; }

  void addAction(SliderEvent event, Action action);
  void send(SliderEvent event);

  void touchesBegan(const platform::native::Touch& touch) override;
  void touchesMoved(const platform::native::Touch& touch) override;
  void touchesEnded(const platform::native::Touch& touch) override;
  void touchesCancelled(const platform::native::Touch& touch) override;
  void drawContent(cairo_t* cr, platform::native::Size size) const override;

 private:
  double valueAt(const platform::native::Touch& touch) const;
  bool inside(const platform::native::Touch& touch) const;

  double value_ = 0;
  double minimum_ = 0;
  double maximum_ = 1;
  bool continuous_ = true;
  platform::native::Color minimumTrack_ = platform::native::Color::white();
  platform::native::Color maximumTrack_ = platform::native::Color::clear();
  std::vector<std::pair<SliderEvent, Action>> actions_;
};

}  // namespace kestrova::shell
