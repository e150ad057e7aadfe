/*
 * Runs one tween from delay to completion. Each advance first uses up the delay, then locks the
 * target, reads start values on the first real step, applies the eased values and finally calls
 * the callbacks. The done flag closes the tween for good, and the cancelled flag tells an early
 * end from a full run.
 */
#include "platform/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace platform {

namespace {
Transition namedCurve(std::string_view name) {
  Transition curve = Transitions::get(name);
  if (!curve) throw std::invalid_argument("Invalid transition: " + std::string(name));
  return curve;
}
}  // namespace

// The name is resolved before the delegated constructor runs, so an unknown one throws before any
// member exists.
Tween::Tween(const std::shared_ptr<Object>& target, double seconds, std::string_view transition)
    : Tween(target, seconds, namedCurve(transition)) {}

Tween::Tween(const std::shared_ptr<Object>& target, double seconds, Transition curve)
    : target_(target),
      targetId_(target.get()),
      totalTime_(std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0),
      curve_(curve ? std::move(curve) : Transition(&Transitions::linear)) {
  if (!target) cancelled_ = done_ = true;  // nothing to move
}

Tween& Tween::animate(const std::string& property, double endValue) {
  tracks_.push_back(Track{property, 0, endValue});
  return *this;
}

Tween& Tween::setDelay(double seconds) {
  delay_ = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
  return *this;
}

Tween& Tween::onStart(Callback fn) {
  onStart_ = std::move(fn);
  return *this;
}
Tween& Tween::onUpdate(Callback fn) {
  onUpdate_ = std::move(fn);
  return *this;
}
Tween& Tween::onComplete(Callback fn) {
  onComplete_ = std::move(fn);
  return *this;
}

double Tween::progress() const {
  if (totalTime_ <= 0) return done_ ? 1.0 : 0.0;
  return std::clamp(currentTime_ / totalTime_, 0.0, 1.0);
}

void Tween::cancel() { cancelled_ = done_ = true; }

bool Tween::apply(Object& target, double eased) {
  try {
    // Properties are set in the order they were added; those set before a refusal keep their new
    // values.
    for (const auto& t : tracks_) target.setProperty(t.property, Value(t.start + (t.end - t.start) * eased));
  } catch (const std::exception&) {
    return false;  // the target no longer takes the property
  }
  return true;
}

void Tween::advanceTime(double seconds) {
  // Written as a negation so that NaN is turned away along with negative steps.
  if (done_ || !(seconds >= 0)) return;
  if (delay_ > 0) {
    double used = std::min(delay_, seconds);
    delay_ -= used;
    // Time beyond the delay goes to the run: 0.25 left and a step of 0.75 move the tween by 0.5.
    seconds -= used;
    if (delay_ > 0) return;
  }
  auto target = target_.lock();
  if (!target) {
    cancel();
    return;
  }
  if (!started_) {
    started_ = true;
    for (auto& t : tracks_) {
      double v = target->getProperty(t.property).toNumber();
      // A property that does not read as a number has no usable start, so it sits at its end value
      // throughout.
      t.start = std::isnan(v) ? t.end : v;
    }
    if (onStart_) onStart_();
    if (done_) return;  // cancelled by the callback
  }
  currentTime_ = std::min(totalTime_, currentTime_ + seconds);
  double ratio = totalTime_ > 0 ? currentTime_ / totalTime_ : 1.0;
  // The end is exact, whatever the curve's rounding.
  double eased = ratio >= 1.0 ? 1.0 : curve_(ratio);
  if (!apply(*target, eased)) {
    cancel();
    return;
  }
  if (onUpdate_) onUpdate_();
  // The update callback may have cancelled the tween, in which case completion must not run.
  if (ratio >= 1.0 && !done_) {
    done_ = true;
    if (onComplete_) {
      // Moved to a local so the callback outlives its own call even if it sets a new one on the
      // tween.
      Callback fn = std::move(onComplete_);
      fn();
    }
  }
}

}  // namespace platform
