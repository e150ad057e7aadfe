#pragma once
// The plain view under the player's overlay that turns fingers on the
// picture into the overlay's gestures:
//   - every touch-down is told first (where the finger went down);
//   - a single tap, told only once a double tap can no longer follow
//     (kDoubleTapWait after the lift), and a double tap;
//   - a pan (while the pan recognizer is attached): Began once the finger
//     moved kPanSlop points, Changed on each move, Ended on the lift,
//     Cancelled when the platform cancels the touch. Each event carries the
//     translation from the start and the velocity (points per second, from
//     the last move on the run loop's clock) in this view's own points (a
//     turned screen's sideways drag is sideways here), the location in
//     window points, and the number of touches.
// A pan is no tap. Waiting single taps use the main run loop's timers.

#include <cstdint>

#include "platform/core/Callable.h"
#include "platform/native/View.h"

namespace kestrova::shell {

enum class PanState { Began, Changed, Ended, Cancelled };

struct PanEvent {
  PanState state = PanState::Began;
  int touches = 1;
  platform::native::Point translation;
  platform::native::Point velocity;
  platform::native::Point location;  // window points
};

class PlayerGestureView : public platform::native::View {
 public:
  static constexpr double kDoubleTapWaitMs = 300;
  static constexpr double kPanSlop = 10;

  using View::View;

  platform::Callable<void(platform::native::Point)> onTouchDown;
  platform::Callable<void(int taps)> onTap;
  platform::Callable<void(const PanEvent&)> onPan;

  bool hasPanRecognizer() const { return panAttached_; }
  void setPanRecognizerAttached(bool attached);
  bool hasTapRecognizers() const { return tapsAttached_; }
  void removeRecognizers();

  void touchesBegan(const platform::native::Touch& touch) override;
  void touchesMoved(const platform::native::Touch& touch) override;
  void touchesEnded(const platform::native::Touch& touch) override;
  void touchesCancelled(const platform::native::Touch& touch) override;

 private:
  void firePendingTap();
  PanEvent event(PanState state, const platform::native::Touch& touch) const;
  void track(const platform::native::Touch& touch);
  // Where the finger is, in this view's points.
  platform::native::Point here(const platform::native::Touch& touch) const { return convertFromWindow(touch.location); }

  bool panAttached_ = true;
  bool tapsAttached_ = true;
  bool panning_ = false;
  bool moved_ = false;
  uint64_t pendingTap_ = 0;
  platform::native::Point start_;
  platform::native::Point last_;
  platform::native::Point velocity_;
  double lastMs_ = 0;
};

}  // namespace kestrova::shell
