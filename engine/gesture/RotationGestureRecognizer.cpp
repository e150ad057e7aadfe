/*
 * Measures how two fingers turn around a moving pivot. checkGesture begins the gesture and stores
 * the first finger positions; updateValue derives the pivot from the movement since the stored
 * positions, reports the angle change and stores the new positions for the next call. Zero in _x1
 * or _angle1 marks a value still to be taken, which is why the resets write zeros.
 */
#include "engine/gesture/RotationGestureRecognizer.h"

#include <numbers>

#include "engine/gesture/GestureManager.h"
#include "engine/gesture/GestureState.h"
#include "engine/gesture/GestureType.h"
#include "engine/gesture/VornGestureEvent.h"

namespace vornGesture {

using platform::Touch;
using platform::TouchPhase;

namespace {

// Reads two entries without checking, so callers must test the size first.
bool anyEnded(const TouchList& ts) {
  return ts[0]->phase() == TouchPhase::Ended || ts[1]->phase() == TouchPhase::Ended;
}

// An angle change as the shorter turn, within (-pi, pi]: an angle measured
// with atan2 jumps by a whole turn where it wraps.
double wrapHalfTurn(double a) {
  constexpr double pi = std::numbers::pi;
  while (a > pi) a -= 2 * pi;
  while (a <= -pi) a += 2 * pi;
  return a;
}

}  // namespace

RotationGestureRecognizer::RotationGestureRecognizer(int priority, bool requireGestureRecognizerToFail)
    : GestureRecognizerPlugin(GestureType::ROTATE, priority, requireGestureRecognizerToFail, true, 2) {}

bool RotationGestureRecognizer::checkGesture(const TouchList& ts) {
  if (ts.size() != 2) {
    _cx = _offsetX = _offsetY = _angle1 = _angle2 = 0;
    return _hasBegan;
  }
  if (anyEnded(ts)) return _hasBegan;
  if (!_hasBegan && hasCallback(GestureState::BEGAN)) gestureBegan();
  // The gesture counts as begun even when there is no "began" callback. The zeros make the block
  // below take the start positions from this event.
  if (!_hasBegan) {
    _x1 = _y1 = _x2 = _y2 = _angle1 = 0;
    _hasBegan = true;
  }
  if (_x1 == 0) {
    _x1 = ts[0]->globalX();
    _y1 = ts[0]->globalY();
    _x2 = ts[1]->globalX();
    _y2 = ts[1]->globalY();
    _angle1 = 0;
  }
  return true;
}

void RotationGestureRecognizer::keepCurrentAsPrevious() {
  _x1 = _x3;
  _y1 = _y3;
  _x2 = _x4;
  _y2 = _y4;
}

bool RotationGestureRecognizer::updateValue(const TouchList& ts) {
  if (ts.size() != 2 || anyEnded(ts)) {
    _hasBegan = false;
    gestureEnded();
    _x1 = _y1 = _x2 = _y2 = _angle1 = 0;
    return false;
  }
  _x3 = ts[0]->globalX();
  _y3 = ts[0]->globalY();
  _x4 = ts[1]->globalX();
  _y4 = ts[1]->globalY();
  double m1 = std::hypot(_x3 - _x1, _y3 - _y1);
  double m2 = std::hypot(_x4 - _x2, _y4 - _y2);
  // With no movement the division below would be 0 / 0, so the update ends here without a report.
  if (m1 == 0 && m2 == 0) {
    keepCurrentAsPrevious();
    return true;
  }

  // If the first finger moved 3 and the second 1, k is 0.75: with previous x positions 100 and 200
  // the pivot lies at 175, closer to the finger that moved less.
  double k = m1 / (m1 + m2);
  double px = _x1 + k * (_x2 - _x1);
  double py = _y1 + k * (_y2 - _y1);
  _offsetX = px - _cx;
  _offsetY = py - _cy;
  _cx = px;
  _cy = py;
  platform::DisplayObjectRef target = _g ? _g->target() : nullptr;
  _localLocation = target ? target->globalToLocal({_cx, _cy}) : platform::Point(_cx, _cy);
  // The first measurement has no earlier angle, so one is taken from the first finger's previous
  // position. The offsets are zeroed because the old pivot is unset or belongs to an earlier
  // gesture.
  if (_angle1 == 0) {
    _angle1 = std::atan2(_x1 - _cx, _y1 - _cy);
    _offsetX = _offsetY = 0;
  }
  _angle2 = std::atan2(_x3 - _cx, _y3 - _cy);
  double previous = _angle1;
  _angle1 = _angle2;

  if (hasCallback(GestureState::CHANGED)) {
    // An angle going from 3.0 to -3.0 gives a difference of 6.0, which wraps to about -0.28, the
    // short way round.
    _result->rotation = wrapHalfTurn(previous - _angle2);
    _result->localLocation = _localLocation;
    _result->dx = _offsetX;
    _result->dy = _offsetY;
    invoke(GestureState::CHANGED, nullptr);
  }
  keepCurrentAsPrevious();
  return _hasBegan;
}

void RotationGestureRecognizer::cancel() {
  _hasBegan = false;
  _x1 = _y1 = _x2 = _y2 = _angle1 = 0;
}

}  // namespace vornGesture
