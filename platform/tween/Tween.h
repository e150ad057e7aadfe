#pragma once
// A tween moves numeric properties of one reflected object (set by name
// through Object::setProperty) from their values at its start to given end
// values over a time, along an easing curve. It holds its target weakly: a
// target that has gone away, or that refuses a property, ends the tween
// quietly without its completion callback. Tweens advance when their
// Juggler does.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"
#include "platform/tween/Transitions.h"

namespace platform {

class Tween {
 public:
  using Callback = std::function<void()>;

  // Throws std::invalid_argument "Invalid transition: <name>" for an unknown name.
  Tween(const std::shared_ptr<Object>& target, double seconds,
        std::string_view transition = Transitions::LINEAR);
  Tween(const std::shared_ptr<Object>& target, double seconds, Transition curve);

  // Adds a property to move to endValue; its start is read when the tween starts.
  Tween& animate(const std::string& property, double endValue);
  Tween& setDelay(double seconds);
  Tween& onStart(Callback fn);
  Tween& onUpdate(Callback fn);
  Tween& onComplete(Callback fn);

  // Moves the tween on by `seconds` and applies the values.
  void advanceTime(double seconds);
  // Ends the tween where it stands; no callback runs.
  void cancel();

  // Finished by reaching its end or by being cancelled or orphaned.
  bool isComplete() const { return done_; }
  // Ended without reaching its end.
  bool isCancelled() const { return cancelled_; }
  std::shared_ptr<Object> target() const { return target_.lock(); }
  // Identity of the target, usable after it is gone (never dereferenced).
  const Object* targetId() const { return targetId_; }
  double totalTime() const { return totalTime_; }
  double currentTime() const { return currentTime_; }
  double delay() const { return delay_; }
  // Time ratio in [0, 1] (before easing).
  double progress() const;

 private:
  struct Track {
    std::string property;
    double start = 0;
    double end = 0;
  };
  bool apply(Object& target, double eased);

  std::weak_ptr<Object> target_;
  const Object* targetId_ = nullptr;
  double totalTime_ = 0;
  double currentTime_ = 0;
  double delay_ = 0;
  Transition curve_;
  std::vector<Track> tracks_;
  Callback onStart_, onUpdate_, onComplete_;
  bool started_ = false;
  bool done_ = false;
  bool cancelled_ = false;
};

}  // namespace platform
