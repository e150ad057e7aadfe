/*
 * Links a recognizer into the manager's list and condenses the node's flags into a single state
 * with a printable name.
 */
#include "engine/gesture/PropGesture.h"

namespace vornGesture {

PropGesture::PropGesture(std::unique_ptr<GestureRecognizerPlugin> target, std::string property0,
                         std::string property1, std::string property2, PropGesture* next, bool isContinuous,
                         int /*priority*/, int numTouchesRequired)
    : t(std::move(target)),
      p0(std::move(property0)),
      p1(std::move(property1)),
      p2(std::move(property2)),
      c(isContinuous),
      n(numTouchesRequired) {
  // Only these two nodes are touched. A node that already stood before next would keep pointing to
  // it, so next should be the head of its list.
  if (next) {
    _next = next;
    next->_prev = this;
  }
}

// The flags are independent and can be set together, so the order of the tests decides.
PropGesture::State PropGesture::state() const {
  if (r) return State::Recognized;
  if (h) return State::Held;
  if (f) return State::Failed;
  return State::Possible;
}

const char* PropGesture::stateName(State state) {
  switch (state) {
    case State::Possible:
      return "possible";
    case State::Held:
      return "held";
    case State::Failed:
      return "failed";
    case State::Recognized:
      return "recognized";
  }
  return "possible";
}

}  // namespace vornGesture
