#pragma once
// The control overlay's answers to fingers on the picture: a single tap
// shows or hides the bars, a double tap toggles play and pause, a
// horizontal drag seeks with the floating hint (dropped when released
// within 50 points of the left or right edge), a vertical drag changes the
// volume on the right half and the brightness on the left half. A drag's
// kind is decided once per drag (PlayerPanRules) and holds until it ends;
// a cancelled drag ends too (a cancelled seek is dropped, as a release
// at the edge is). Works on the overlay it
// belongs to (which owns it) through the overlay's PlayerGesturesHost side
// only.

#include "shell/web/PlayerGestureView.h"
#include "shell/web/PlayerGesturesHost.h"
#include "shell/web/PlayerPanRules.h"

namespace kestrova::shell {

class PlayerGestures {
 public:
  static constexpr double kBrightnessHideDelaySeconds = 2;
  static constexpr double kBrightnessFadeSeconds = 1.5;
  static constexpr double kHintFadeSeconds = 0.5;

  explicit PlayerGestures(PlayerGesturesHost& overlay) : overlay_(overlay) {}

  void touchDown(platform::native::Point window);
  void tap(int taps);
  void pan(const PanEvent& event);

  PanKind panType() const { return panType_; }
  double firstX() const { return firstX_; }
  double firstY() const { return firstY_; }
  double originSliderValue() const { return originSliderValue_; }
  void setOriginSliderValue(double value) { originSliderValue_ = value; }

 private:
  void decide(const PanEvent& event, double tx, double ty, double m, double n);
  void act(double vx, double vy, double lx, double m);
  void end(double lx, double m, bool cancelled);
  void hintFaded(bool finished);

  PlayerGesturesHost& overlay_;
  PanKind panType_ = PanKind::Undecided;
  double firstX_ = -1;
  double firstY_ = -1;
  double originSliderValue_ = -1;
};

}  // namespace kestrova::shell
