/*
 * Counts lifts to find a double tap: the first stores its position and starts the timer, the
 * second is measured against it and ends the attempt whether it matches or not. If the timer fires
 * in between, onCheck drops the first lift.
 */
#include "engine/gesture/DoubleTapGestureRecognizer.h"

#include <cmath>

#include "engine/gesture/GestureManager.h"
#include "engine/gesture/GestureType.h"

namespace vornGesture {

using platform::TouchPhase;

DoubleTapGestureRecognizer::DoubleTapGestureRecognizer(int priority, bool requireGestureRecognizerToFail)
    : GestureRecognizerPlugin(GestureType::DOUBLE_TAP, priority, requireGestureRecognizerToFail, false, 1) {}

bool DoubleTapGestureRecognizer::_onInitGesture(const std::shared_ptr<Gesture>& callback,
                                                const platform::Value& config, GestureManager* g) {
  bool ok = GestureRecognizerPlugin::_onInitGesture(callback, config, g);
  // Made once the manager is known: the timer's call is bound to it.
  _t = std::make_shared<GestureTimer>(_interval, 1, managedCall(&DoubleTapGestureRecognizer::onCheck));
  return ok;
}

bool DoubleTapGestureRecognizer::checkGesture(const TouchList& ts) {
  platform::TouchRef t = firstTouch(ts);
  if (!t) {
    // The count is kept, so a lift that still comes before the timeout completes the pair but
    // answers false.
    _validate = false;
    return false;
  }
  // A new attempt clears the failure of the last timeout, which the manager's walk would otherwise
  // read again.
  if (t->phase() == TouchPhase::Began && _count == 0) _failed = false;
  if (t->phase() != TouchPhase::Ended) return false;
  if (_count == 0) {
    _count = 1;
    _validate = true;
    if (_t) {
      _t->reset();
      _t->start();
    }
    _sx = t->globalX();
    _sy = t->globalY();
    return false;
  }
  bool answer =
      _validate && std::abs(t->globalX() - _sx) < _max_dist && std::abs(t->globalY() - _sy) < _max_dist;
  _count = 0;
  if (_t) _t->stop();
  return answer;
}

void DoubleTapGestureRecognizer::onCheck() {
  if (!targetAlive()) return;
  _failed = true;
  _validate = false;
  _count = 0;
  if (_requireGestureRecognizerToFail && _g) _g->gestureRecognizerStateChange(GestureType::DOUBLE_TAP, false);
}

void DoubleTapGestureRecognizer::cancel() {
  if (_t) _t->reset();
  _count = 0;
  _validate = false;
}

}  // namespace vornGesture
