/*
 * Tracks a pointer that hovers over the target and turns its samples into one begin and one end.
 * checkGesture first handles a lost touch, a contact and a sample outside the drag area, each of
 * which clears the state, and only then measures the time between samples. The return value is
 * true just for a sample outside the area, while the begin and end are reported by direct calls.
 */
#include "engine/gesture/HoverGestureRecognizer.h"

#include "engine/gesture/GestureState.h"
#include "engine/gesture/GestureType.h"

namespace vornGesture {

using platform::TouchPhase;
using platform::Value;

HoverGestureRecognizer::HoverGestureRecognizer(int priority, bool requireGestureRecognizerToFail)
    : GestureRecognizerPlugin(GestureType::HOVER, priority, requireGestureRecognizerToFail, false, 1) {}

bool HoverGestureRecognizer::_onInitGesture(const std::shared_ptr<Gesture>& callback, const Value& config,
                                            GestureManager* g) {
  bool ok = GestureRecognizerPlugin::_onInitGesture(callback, config, g);
  readMaxDist(_max_drag_dist);
  return ok;
}

bool HoverGestureRecognizer::checkGesture(const TouchList& ts) {
  platform::TouchRef t = firstTouch(ts);
  if (!t) {
    if (_hasBegan) gestureEnded();
    _hasBegan = _prepare = false;
    return false;
  }
  if (t->phase() == TouchPhase::Began) {
    _hasBegan = _prepare = false;
    return false;
  }
  if (t->phase() != TouchPhase::Hover) return false;
  if (outsideDragArea(t->globalX(), t->globalY(), _max_drag_dist)) {
    if (_hasBegan) gestureEnded();
    _hasBegan = _prepare = false;
    return true;
  }
  if (!_prepare) {
    _prepare = true;
    _interval = 0;
    _preTimeStamp = 0;
  }
  // With _preTimeStamp at 0, the first sample's interval is its whole timestamp. Samples at 12.00
  // and 12.05 give 12.00, which is too long, then 0.05, which is below 0.1 and begins the hover.
  _interval = t->timestamp() - _preTimeStamp;
  _preTimeStamp = t->timestamp();
  if (!_hasBegan && hasCallback(GestureState::BEGAN) && _interval < _interval_max) {
    gestureBegan();
    _hasBegan = true;
  }
  return false;
}

// Clearing _hasBegan here drops the hover without a call to gestureEnded. _prepare goes too, so
// the next sample starts the timing afresh.
void HoverGestureRecognizer::cancel() {
  _hasBegan = _prepare = false;
}

}  // namespace vornGesture
