#pragma once
// Keeps running tweens and advances them together. The main juggler is
// driven by the run loop's frames while it holds tweens (and lets the loop
// idle when it holds none); other jugglers advance when their owner calls
// advanceTime. Finished tweens leave the juggler. A juggler driven by a loop
// is held by shared_ptr: its frame handler is bound to it.

#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/core/Value.h"
#include "platform/tween/Tween.h"

namespace platform {

class Juggler : public std::enable_shared_from_this<Juggler> {
 public:
  // The juggler of the main run loop's frames.
  static Juggler& main();

  // loop: the run loop whose frames drive this juggler, or null to advance it by hand.
  explicit Juggler(RunLoop* loop = nullptr);
  ~Juggler();
  Juggler(const Juggler&) = delete;
  Juggler& operator=(const Juggler&) = delete;

  void add(const std::shared_ptr<Tween>& tween);
  // Makes and adds a tween that moves every numeric member of `properties`
  // (a map: property name -> end value) over `seconds`.
  std::shared_ptr<Tween> tween(const std::shared_ptr<Object>& target, double seconds, const Value& properties,
                               std::string_view transition = Transitions::EASE_OUT);
  void remove(const std::shared_ptr<Tween>& tween);
  // Stops every tween of a target without completing it.
  void removeTweens(const Object* target);
  bool containsTweens(const Object* target) const;
  // Stops every tween.
  void purge();
  size_t size() const;

  void advanceTime(double seconds);

 private:
  void attach();
  void detach();
  void onFrame(double passedMs);

  RunLoop* loop_;
  RunLoop::Id frameId_ = 0;
  double lastTickMs_ = 0;
  std::vector<std::shared_ptr<Tween>> tweens_;
};

}  // namespace platform
