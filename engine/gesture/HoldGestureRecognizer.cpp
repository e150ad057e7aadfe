/*
 * Recognizes a touch that stays down without moving by letting a timer run out. checkGesture
 * starts the timer when the touch begins and stops it on a move, a lift or a missing touch. If
 * nothing stops it, onHoldGestureValidate reports the hold to the manager, outside the flow of
 * touch events. Both sides share _validate, which the handler sets and the next begin, move or
 * lift clears.
 */
#include "engine/gesture/HoldGestureRecognizer.h"

#include <cmath>

#include "engine/gesture/GestureManager.h"
#include "engine/gesture/GestureType.h"

namespace vornGesture {

using platform::TouchPhase;
using platform::Value;

HoldGestureRecognizer::HoldGestureRecognizer(int priority, bool requireGestureRecognizerToFail)
    : GestureRecognizerPlugin(GestureType::HOLD, priority, requireGestureRecognizerToFail, false, 1) {}

bool HoldGestureRecognizer::_onInitGesture(const std::shared_ptr<Gesture>& callback, const Value& config,
                                           GestureManager* g) {
  bool ok = GestureRecognizerPlugin::_onInitGesture(callback, config, g);
  readTimeThreshold(_timeThreshold);
  return ok;
}

bool HoldGestureRecognizer::checkGesture(const TouchList& ts) {
  platform::TouchRef t = firstTouch(ts);
  if (!t) {
    _validate = false;
    if (_timer) _timer->stop();
    return false;
  }
  switch (t->phase()) {
    case TouchPhase::Began:
      _validate = false;
      // The timer is built at the first touch with the threshold known by then and reused
      // afterwards, so the config has to be read before that touch.
      if (!_timer)
        _timer = std::make_shared<GestureTimer>(_timeThreshold, 1,
                                                managedCall(&HoldGestureRecognizer::onHoldGestureValidate));
      _timer->reset();
      _timer->start();
      _failed = false;
      break;
    case TouchPhase::Moved:
      _validate = false;
      if (_timer) _timer->stop();
      _failed = true;
      break;
    case TouchPhase::Ended:
      _validate = false;
      if (_timer) _timer->stop();
      break;
    default:
      break;
  }
  // This is true only when an event in another phase arrives after the timer has fired, since the
  // cases above clear the flag.
  return _validate;
}

void HoldGestureRecognizer::onHoldGestureValidate() {
  if (!targetAlive() || !_g) return;
  // Only the first node of the list is looked at: if it is already recognized, the hold is dropped
  // unless simultaneous gestures are allowed.
  PropGesture* head = _g->firstGesture();
  if (head && head->isRecognized() && !_g->allowSimultaneous()) return;
  _validate = true;
  _g->gestureRecognizerStateChange(GestureType::HOLD, true);
}

void HoldGestureRecognizer::cancel() {
  _validate = false;
  if (_timer) _timer->reset();
}

}  // namespace vornGesture
