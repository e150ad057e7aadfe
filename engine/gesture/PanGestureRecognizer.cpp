/*
 * Turns a one-finger drag into a begin, a series of steps and an end. checkGesture remembers where
 * the touch started and begins the pan once it has gone far enough; updateValue then reports the
 * steps and the lift. The two methods share _hasBegan, and whichever sees the lift clears it.
 */
#include "engine/gesture/PanGestureRecognizer.h"

#include "engine/gesture/GestureState.h"
#include "engine/gesture/GestureType.h"
#include "engine/gesture/VornGestureEvent.h"

namespace vornGesture {

using platform::TouchPhase;

PanGestureRecognizer::PanGestureRecognizer(int priority, bool requireGestureRecognizerToFail)
    : GestureRecognizerPlugin(GestureType::PAN, priority, requireGestureRecognizerToFail, true, 1) {}

bool PanGestureRecognizer::checkGesture(const TouchList& ts) {
  platform::TouchRef t = firstTouch(ts);
  if (!t) return false;
  reportStep(GestureProbe::Kind::Check, ts, 1,
             [&] { return std::string("PanGestureRecognizer checkGesture ") + t->phaseName(); });
  switch (t->phase()) {
    case TouchPhase::Began:
      _sX = t->globalX();
      _sY = t->globalY();
      return false;
    case TouchPhase::Moved:
      // Each axis is compared by itself: from (100, 100), a move to (107, 107) does not begin the
      // pan, but (110, 103) does. After cancel the start is NAN, which makes both comparisons
      // false until a new touch begins.
      if (!_hasBegan && hasCallback(GestureState::BEGAN) &&
          (std::abs(t->globalX() - _sX) >= _ignoreDragDist ||
           std::abs(t->globalY() - _sY) >= _ignoreDragDist)) {
        gestureBegan();
        _hasBegan = true;
        return true;
      }
      return false;
    case TouchPhase::Ended: {
      // The flag is copied before it is cleared, so the lift of a begun pan still returns true.
      bool began = _hasBegan;
      _hasBegan = false;
      return began;
    }
    default:
      return false;
  }
}

bool PanGestureRecognizer::updateValue(const TouchList& ts) {
  platform::TouchRef t = firstTouch(ts);
  if (!t) return _hasBegan;
  reportStep(GestureProbe::Kind::Update, ts, 1,
             [&] { return std::string("PanGestureRecognizer #updateValue ") + t->phaseName(); });
  if (hasCallback(GestureState::CHANGED)) {
    // A stationary touch (another finger changed) did not move; its previous
    // position still holds its last step.
    bool still = t->phase() == TouchPhase::Stationary;
    _result->dx = still ? 0 : t->globalX() - t->previousGlobalX();
    _result->dy = still ? 0 : t->globalY() - t->previousGlobalY();
    // Each step is reported with the state "began".
    invoke(GestureState::CHANGED, GestureState::BEGAN);
  }
  // The end comes after the step above, so the movement that arrives with the lift is still passed
  // to "changed" before "ended" is reported.
  if (t->phase() == TouchPhase::Ended) {
    _hasBegan = false;
    gestureEnded();
  }
  return _hasBegan;
}

void PanGestureRecognizer::cancel() {
  _hasBegan = false;
  _sX = _sY = NAN;
}

}  // namespace vornGesture
