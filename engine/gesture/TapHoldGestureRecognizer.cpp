/*
 * Turns a press and its touch phases into a stream of "possible" reports and a final answer.
 * checkGesture drives everything: a press starts the first timer, whose handler starts the
 * repeating second one, and leaving the area or lifting stops both. The timers only report; the
 * answer at the lift is whatever _possible holds by then.
 */
#include "engine/gesture/TapHoldGestureRecognizer.h"

#include <cmath>

#include "engine/gesture/GestureManager.h"
#include "engine/gesture/GestureType.h"

namespace vornGesture {

using platform::TouchPhase;
using platform::Value;

TapHoldGestureRecognizer::TapHoldGestureRecognizer(int priority, bool requireGestureRecognizerToFail)
    : GestureRecognizerPlugin(GestureType::TAPHOLD, priority, requireGestureRecognizerToFail, false, 1) {}

bool TapHoldGestureRecognizer::_onInitGesture(const std::shared_ptr<Gesture>& callback, const Value& config,
                                              GestureManager* g) {
  bool ok = GestureRecognizerPlugin::_onInitGesture(callback, config, g);
  readMaxDist(_max_drag_dist);
  readPointMode(_pointMode);
  readTimeThreshold(_timeThreshold);
  return ok;
}

void TapHoldGestureRecognizer::stopTimers() {
  if (_timer) _timer->stop();
  if (_timer2) _timer2->stop();
}

bool TapHoldGestureRecognizer::checkGesture(const TouchList& ts) {
  platform::TouchRef t = firstTouch(ts);
  if (!t) {
    _failed = false;
    // Both timers: repeat ticks left running would report a later press as
    // possible before its threshold.
    stopTimers();
    if (_possible) gesturePossible(false);
    return false;
  }
  reportStep(GestureProbe::Kind::Check, ts, 1, [&] { return std::string("tap ") + t->phaseName(); });
  switch (t->phase()) {
    case TouchPhase::Began:
      gesturePossible(true);
      _failed = false;
      // Made once and reused for later presses, so the threshold has to be read before the first
      // press. The count of 1 makes it fire once.
      if (!_timer)
        _timer = std::make_shared<GestureTimer>(_timeThreshold, 1,
                                                managedCall(&TapHoldGestureRecognizer::onTapGestureValidate));
      _timer->reset();
      _timer->start();
      return false;
    case TouchPhase::Moved:
      if (_pointMode) {
        gesturePossible(false);
      } else if (outsideDragArea(t->globalX(), t->globalY(), _max_drag_dist)) {
        reportStep(GestureProbe::Kind::OutsideDragArea, ts, 1, [] { return "out...."; });
        gesturePossible(false);
      } else {
        reportStep(GestureProbe::Kind::InsideDragArea, ts, 1, [] { return "in...."; });
        return false;
      }
      // Reached by both ways of leaving. The timers stop here so that no tick reports the press as
      // possible again.
      _failed = true;
      _possible = false;
      stopTimers();
      return false;
    case TouchPhase::Ended: {
      stopTimers();
      bool answer = _possible;
      _failed = false;
      return answer;
    }
    default:
      return false;
  }
}

void TapHoldGestureRecognizer::onTapGestureValidate() {
  if (!targetAlive()) return;
  if (!_timer2)
    _timer2 = std::make_shared<GestureTimer>(_timeThreshold2, 0,
                                             managedCall(&TapHoldGestureRecognizer::onHoldGestureValidate));
  _timer2->reset();
  _timer2->start();
}

void TapHoldGestureRecognizer::onHoldGestureValidate() {
  // A repeating timer has to be stopped from its own tick once the target is gone; the one-shot
  // handler above can simply return.
  if (!targetAlive()) {
    stopTimers();
    return;
  }
  if (!_possible) return;
  gesturePossible(true);
  _failed = false;
}

// Clears the flags directly rather than through gesturePossible, so cancelling sends no report.
void TapHoldGestureRecognizer::cancel() {
  stopTimers();
  _possible = false;
  _failed = false;
}

}  // namespace vornGesture
