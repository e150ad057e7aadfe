#include "engine/gesture/DoubleTapGestureRecognizer.h"

#include <cmath>

#include "engine/gesture/GestureManager.h"
#include "engine/gesture/GestureType.h"

namespace vornGesture {

using platform::TouchPhase;

DoubleTapGestureRecognizer::DoubleTapGestureRecognizer(int priority, bool requireGestureRecognizerToFail)
    : GestureRecognizerPlugin(GestureType::DOUBLE_TAP, priority, requireGestureRecognizerToFail, false, 1) {
  _t = std::make_unique<GestureTimer>(_interval, 1, [this] { onCheck(); });
}

bool DoubleTapGestureRecognizer::checkGesture(const TouchList& ts) {
  platform::TouchRef t = firstTouch(ts);
  if (!t) {
    _validate = false;
    return false;
  }
  if (t->phase() == TouchPhase::Began && _count == 0) _failed = false;
  if (t->phase() != TouchPhase::Ended) return false;
  if (_count == 0) {
    _count = 1;
    _validate = true;
    _t->reset();
    _t->start();
    _sx = t->globalX();
    _sy = t->globalY();
    return false;
  }
  bool answer =
      _validate && std::abs(t->globalX() - _sx) < _max_dist && std::abs(t->globalY() - _sy) < _max_dist;
  _count = 0;
  _t->stop();
  return answer;
}

void DoubleTapGestureRecognizer::onCheck() {
  if (!targetAlive()) return;
  _failed = true;
  _validate = false;
  _count = 0;
  if (_requireGestureRecognizerToFail && _g) {
    std::shared_ptr<GestureManager> keep = _g->shared_from_this();
    _g->gestureRecognizerStateChange(GestureType::DOUBLE_TAP, false);
  }
}

void DoubleTapGestureRecognizer::cancel() {
  _t->reset();
  _count = 0;
  _validate = false;
}

}  // namespace vornGesture
