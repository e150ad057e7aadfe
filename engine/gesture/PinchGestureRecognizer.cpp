/*
 * Follows two fingers and reports how their centre moves and how their distance changes.
 * checkGesture records where the touches began and can begin the pinch; updateValue can begin it
 * as well, and afterwards measures each event against the one before. Both end it through stop
 * when a finger lifts. The previous centre and finger distance are the state carried from one
 * update to the next, and begin gives them their first values.
 */
#include "engine/gesture/PinchGestureRecognizer.h"

#include "engine/gesture/GestureManager.h"
#include "engine/gesture/GestureState.h"
#include "engine/gesture/GestureType.h"
#include "engine/gesture/VornGestureEvent.h"

namespace vornGesture {

using platform::Touch;
using platform::TouchPhase;

namespace {
bool anyInPhase(const Touch& a, const Touch& b, TouchPhase p) {
  return a.phase() == p || b.phase() == p;
}
}  // namespace

PinchGestureRecognizer::PinchGestureRecognizer(int priority, bool requireGestureRecognizerToFail)
    : GestureRecognizerPlugin(GestureType::PINCH, priority, requireGestureRecognizerToFail, true, 2) {}

void PinchGestureRecognizer::clearCentre() {
  _cx = _cy = _offsetX = _offsetY = 0;
}

// The flag makes sure that only a begun pinch reports an end, and clearing it keeps a second call
// silent. The result is false in either case, so callers can return it directly as "no longer in
// progress".
bool PinchGestureRecognizer::stop() {
  clearCentre();
  if (_hasBegan) {
    _hasBegan = false;
    gestureEnded();
  }
  return false;
}

// One finger moving far enough along one axis is enough. Until a begin phase has stored the start
// positions they are NAN, and these comparisons are false.
bool PinchGestureRecognizer::crossedStartDistance(const Touch& t1, const Touch& t2) const {
  return std::abs(t1.globalX() - _x1) >= _ignoreDragDist || std::abs(t1.globalY() - _y1) >= _ignoreDragDist ||
         std::abs(t2.globalX() - _x2) >= _ignoreDragDist || std::abs(t2.globalY() - _y2) >= _ignoreDragDist;
}

void PinchGestureRecognizer::begin(const Touch& t1, const Touch& t2) {
  gestureBegan();
  _hasBegan = true;
  _cx = (t1.globalX() + t2.globalX()) / 2;
  _cy = (t1.globalY() + t2.globalY()) / 2;
  // The first change is measured against the finger distance at the begin.
  _d1X = t1.globalX() - t2.globalX();
  _d1Y = t1.globalY() - t2.globalY();
}

void PinchGestureRecognizer::reportTouches(GestureProbe::Kind kind, const char* what,
                                           const TouchList& ts) const {
  reportStep(kind, ts, 2,
             [&] { return std::string(what) + " " + ts[0]->phaseName() + " " + ts[1]->phaseName(); });
}

bool PinchGestureRecognizer::checkGesture(const TouchList& ts) {
  if (ts.size() != 2) {
    clearCentre();
    _hasBegan = false;
    return false;
  }
  reportTouches(GestureProbe::Kind::Check, "PinchGestureRecognizer checkGesture", ts);
  const Touch& t1 = *ts[0];
  const Touch& t2 = *ts[1];
  if (anyInPhase(t1, t2, TouchPhase::Ended)) return stop();
  // Either finger landing stores the start of both, so the distance already covered by the first
  // finger does not count towards the begin.
  if (anyInPhase(t1, t2, TouchPhase::Began)) {
    _x1 = t1.globalX();
    _y1 = t1.globalY();
    _x2 = t2.globalX();
    _y2 = t2.globalY();
    return true;
  }
  if (!anyInPhase(t1, t2, TouchPhase::Moved)) return true;
  if (!_hasBegan && crossedStartDistance(t1, t2)) begin(t1, t2);
  return true;
}

bool PinchGestureRecognizer::updateValue(const TouchList& ts) {
  if (ts.size() != 2) return stop();
  reportTouches(GestureProbe::Kind::Update, "PinchGestureRecognizer #updateValue", ts);
  const Touch& t1 = *ts[0];
  const Touch& t2 = *ts[1];
  if (anyInPhase(t1, t2, TouchPhase::Ended)) return stop();
  // The update that begins the pinch reports no change; it only sets the centre and distance that
  // the next update is compared with.
  if (!_hasBegan) {
    if (crossedStartDistance(t1, t2)) begin(t1, t2);
    return true;
  }
  if (!hasCallback(GestureState::CHANGED)) return true;

  // Fingers at x 100 and 300 have their centre at 200 and a distance of 200. If the second moves
  // to 320, the centre becomes 210 and the distance 220, which gives a dx of 10 and a scale of
  // 1.1.
  double oldX = _cx, oldY = _cy;
  _cx = (t1.globalX() + t2.globalX()) / 2;
  _cy = (t1.globalY() + t2.globalY()) / 2;
  _offsetX = _cx - oldX;
  _offsetY = _cy - oldY;
  _d2X = t1.globalX() - t2.globalX();
  _d2Y = t1.globalY() - t2.globalY();
  platform::DisplayObjectRef target = _g ? _g->target() : nullptr;
  _localLocation = target ? target->globalToLocal({_cx, _cy}) : platform::Point(_cx, _cy);
  double now = std::hypot(_d2X, _d2Y);
  double before = std::hypot(_d1X, _d1Y);
  // The current distance becomes the base for the next update, so scales are steps to be
  // multiplied together, not ratios to the start.
  _d1X = _d2X;
  _d1Y = _d2Y;

  _result->dx = _offsetX;
  _result->dy = _offsetY;
  // Fingers that met give no ratio; the scale then stays as it is.
  _result->dScale = before > 0 ? now / before : 1;
  _result->localLocation = _localLocation;
  invoke(GestureState::CHANGED, nullptr);
  return true;
}

// A cancelled pinch reports no end, unlike one that goes through stop.
void PinchGestureRecognizer::cancel() {
  clearCentre();
  _hasBegan = false;
}

}  // namespace vornGesture
