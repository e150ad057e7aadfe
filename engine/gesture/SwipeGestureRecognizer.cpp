/*
 * Decides at the lift whether a touch was a swipe, using only its last move step. checkGesture
 * overwrites the step and its interval on each move and judges them when the touch ends.
 * executeGesturRecognizedCallback then sends the same stored values, so it relies on a preceding
 * check.
 */
#include "engine/gesture/SwipeGestureRecognizer.h"

#include "engine/gesture/Gesture.h"
#include "engine/gesture/GestureManager.h"
#include "engine/gesture/GestureState.h"
#include "engine/gesture/GestureType.h"
#include "engine/gesture/VornGestureEvent.h"

namespace vornGesture {

using platform::TouchPhase;
using platform::Value;

SwipeGestureRecognizer::SwipeGestureRecognizer(int priority, bool requireGestureRecognizerToFail)
    : GestureRecognizerPlugin(GestureType::SWIPE, priority, requireGestureRecognizerToFail, false, 1) {}

bool SwipeGestureRecognizer::checkGesture(const TouchList& ts) {
  platform::TouchRef t = firstTouch(ts);
  if (!t) return false;
  switch (t->phase()) {
    case TouchPhase::Began:
      _interval = _preTimeStamp = _dx = _dy = 0;
      return false;
    case TouchPhase::Moved:
      _dx = t->globalX() - t->previousGlobalX();
      _dy = t->globalY() - t->previousGlobalY();
      // After a begin _preTimeStamp is 0, so the first move's interval is its whole timestamp; a
      // vertical swipe normally needs a second move.
      _interval = t->timestamp() - _preTimeStamp;
      _preTimeStamp = t->timestamp();
      return false;
    case TouchPhase::Ended:
      // A last step of 6 px sideways passes at any speed. The same step vertically passes after
      // 0.016 s but not after 0.2 s.
      return std::abs(_dx) > _point_max || (std::abs(_dy) > _point_max && _interval < _interval_max);
    default:
      return false;
  }
}

void SwipeGestureRecognizer::executeGesturRecognizedCallback() {
  if (!hasCallback(GestureState::RECOGNIZED)) return;
  auto event = std::make_shared<VornGestureEvent>(
      VornGestureEvent::VORN_GESTURE, _g ? _g->shared_from_this() : nullptr, GestureState::RECOGNIZED);
  event->dx = _dx;
  event->dy = _dy;
  event->interval = _interval;
  Value fn = _callBack->callbackFor(GestureState::RECOGNIZED);
  fn.call({Value(event)});
}

// With the step at zero, a lift that follows without another move is not a swipe.
void SwipeGestureRecognizer::cancel() {
  _dx = _dy = 0;
}

}  // namespace vornGesture
