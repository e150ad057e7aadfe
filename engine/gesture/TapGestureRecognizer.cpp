/*
 * Accepts a touch as a tap if it is still possible when lifted. checkGesture announces the
 * possibility at the start, withdraws it when the touch moves too far and returns it as the
 * verdict at the lift. _possible carries that verdict between events, while _failed records
 * whether the latest step ruled the tap out.
 */
#include "engine/gesture/TapGestureRecognizer.h"

#include "engine/gesture/GestureType.h"

namespace vornGesture {

using platform::TouchPhase;
using platform::Value;

TapGestureRecognizer::TapGestureRecognizer(int priority, bool requireGestureRecognizerToFail)
    : GestureRecognizerPlugin(GestureType::TAP, priority, requireGestureRecognizerToFail, false, 1) {}

bool TapGestureRecognizer::_onInitGesture(const std::shared_ptr<Gesture>& callback, const Value& config,
                                          GestureManager* g) {
  bool ok = GestureRecognizerPlugin::_onInitGesture(callback, config, g);
  readMaxDist(_max_drag_dist);
  readPointMode(_pointMode);
  return ok;
}

bool TapGestureRecognizer::checkGesture(const TouchList& ts) {
  platform::TouchRef t = firstTouch(ts);
  if (!t) {
    // Without a touch there is nothing to lift, so the tap counts as failed.
    _failed = true;
    return false;
  }
  reportStep(GestureProbe::Kind::Check, ts, 1,
             [&] { return std::string("TapGestureRecognizer checkGesture ") + t->phaseName(); });
  bool validate = false;
  switch (t->phase()) {
    case TouchPhase::Began:
      gesturePossible(true);
      _failed = false;
      break;
    case TouchPhase::Moved:
      // In point mode the first move fails the tap whatever its distance. Otherwise a move back
      // inside the area clears _failed, but a possibility already withdrawn is not announced
      // again, so the lift still returns false.
      if (_pointMode || outsideDragArea(t->globalX(), t->globalY(), _max_drag_dist)) {
        _failed = true;
        if (_possible) gesturePossible(false);
      } else {
        _failed = false;
        if (_possible) gesturePossible(true);
      }
      break;
    case TouchPhase::Ended:
      validate = _possible;
      // A lift clears _failed even when the tap is refused; the return value alone carries the
      // outcome.
      _failed = false;
      break;
    default:
      break;
  }
  // Reported after the switch so that the probe receives the final verdict and failure flag of
  // this event.
  reportStep(
      GestureProbe::Kind::CheckEnd, ts, 1,
      [&] {
        return std::string("TapGestureRecognizer checkGesture end. validate:= ") +
               (validate ? "true" : "false") + " failed:= " + (_failed ? "true" : "false");
      },
      validate, _failed);
  return validate;
}

void TapGestureRecognizer::cancel() {
  // A touch that began before the cancel is no longer a tap.
  _possible = false;
  // A later move inside the area can clear this flag, but _possible stays false until a new touch
  // begins.
  _failed = true;
}

}  // namespace vornGesture
