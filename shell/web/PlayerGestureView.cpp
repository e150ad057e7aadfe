/*
 * Follows one touch from down to lift and turns it into a pan or a tap. touchesBegan() resets the
 * shared start point, velocity and flags, which the later touch methods rely on. Once moved_ is
 * set the touch can no longer become a tap, even if the finger returns to its start.
 */
#include "shell/web/PlayerGestureView.h"

#include <cmath>

#include "platform/core/RunLoop.h"

namespace kestrova::shell {

using platform::native::Point;
using platform::native::Touch;

void PlayerGestureView::setPanRecognizerAttached(bool attached) {
  if (!attached && panning_) panning_ = false;
  panAttached_ = attached;
}

void PlayerGestureView::removeRecognizers() {
  setPanRecognizerAttached(false);
  tapsAttached_ = false;
  // Without this, a single tap still waiting would be told after the recognizers are gone.
  if (pendingTap_ != 0) platform::RunLoop::main().clearTimer(pendingTap_);
  pendingTap_ = 0;
}

void PlayerGestureView::touchesBegan(const Touch& touch) {
  start_ = last_ = here(touch);
  velocity_ = {};
  lastMs_ = platform::RunLoop::main().now();
  moved_ = false;
  panning_ = false;
  if (onTouchDown) onTouchDown(touch.location);
}

void PlayerGestureView::track(const Touch& touch) {
  double now = platform::RunLoop::main().now();
  double seconds = (now - lastMs_) / 1000.0;
  const Point p = here(touch);
  // Two events at the same clock time keep the earlier velocity instead of dividing by zero. 6
  // points in 12 ms give 500 points per second.
  if (seconds > 0) {
    velocity_ = {(p.x - last_.x) / seconds, (p.y - last_.y) / seconds};
    lastMs_ = now;
  }
  last_ = p;
}

PanEvent PlayerGestureView::event(PanState state, const Touch& touch) const {
  const Point p = here(touch);
  // A mirrored touch is reported as two touches.
  return {state, touch.mirrored ? 2 : 1, {p.x - start_.x, p.y - start_.y}, velocity_, touch.location};
}

void PlayerGestureView::touchesMoved(const Touch& touch) {
  track(touch);
  const Point p = here(touch);
  // A move of 6 across and 8 down is exactly 10 points, enough to start. This is noted even with
  // the pan recognizer detached, so a long move is no tap then either.
  if (std::hypot(p.x - start_.x, p.y - start_.y) >= kPanSlop) moved_ = true;
  if (!panAttached_ || !moved_) return;
  PanState state = panning_ ? PanState::Changed : PanState::Began;
  panning_ = true;
  if (onPan) onPan(event(state, touch));
}

void PlayerGestureView::touchesEnded(const Touch& touch) {
  track(touch);
  if (panning_) {
    panning_ = false;
    if (onPan) onPan(event(PanState::Ended, touch));
    return;
  }
  if (moved_ || !tapsAttached_) return;
  if (touch.tapCount >= 2) {
    // Drops the waiting single tap from the first lift, so a double tap is not also told as a
    // single one.
    if (pendingTap_ != 0) platform::RunLoop::main().clearTimer(pendingTap_);
    pendingTap_ = 0;
    if (onTap) onTap(2);
    return;
  }
  if (pendingTap_ != 0) platform::RunLoop::main().clearTimer(pendingTap_);
  pendingTap_ = platform::RunLoop::main().setTimeout(kDoubleTapWaitMs,
                                                      platform::callable_mp(this, &PlayerGestureView::firePendingTap));
}

void PlayerGestureView::touchesCancelled(const Touch& touch) {
  if (!panning_) return;
  panning_ = false;
  if (onPan) onPan(event(PanState::Cancelled, touch));
}

void PlayerGestureView::firePendingTap() {
  // Cleared before the callback, so a handler that removes the recognizers does not clear a timer
  // that has already fired.
  pendingTap_ = 0;
  if (onTap) onTap(1);
}

}  // namespace kestrova::shell
