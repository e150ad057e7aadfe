#include "platform/tween/Juggler.h"

#include <algorithm>

#include "platform/core/ProcessWide.h"

namespace platform {

Juggler& Juggler::main() {
  static const std::shared_ptr<Juggler> juggler = std::make_shared<Juggler>(&RunLoop::main());
  // The same juggler goes on, emptied and off the loop.
  static const bool registered = ProcessWide::registerReset("Juggler", [] {
    juggler->purge();
    juggler->lastTickMs_ = 0;
  });
  (void)registered;
  return *juggler;
}

Juggler::Juggler(RunLoop* loop) : loop_(loop) {}

// The loop drops the frame handler of a gone juggler by itself.
Juggler::~Juggler() = default;

void Juggler::attach() {
  if (!loop_) return;
  // Registered afresh on every add: a loop that was reset between uses has
  // dropped the old handler, and removing a handler it no longer has is harmless.
  bool wasAttached = frameId_ != 0;
  if (wasAttached) loop_->removeFrameHandler(frameId_);
  double now = loop_->now();
  if (!wasAttached || now < lastTickMs_) lastTickMs_ = now;
  frameId_ = loop_->addFrameHandler(callable_mp(this, &Juggler::onFrame));
}

void Juggler::detach() {
  if (loop_ && frameId_ != 0) loop_->removeFrameHandler(frameId_);
  frameId_ = 0;
}

void Juggler::onFrame(double) {
  double now = loop_->now();
  // Frames the loop runs to catch up after an idle spell all carry the same
  // time, so they advance nothing.
  double passed = std::max(0.0, now - lastTickMs_);
  lastTickMs_ = now;
  advanceTime(passed / 1000.0);
  if (tweens_.empty()) detach();
}

void Juggler::add(const std::shared_ptr<Tween>& tween) {
  if (!tween || tween->isComplete()) return;
  if (std::find(tweens_.begin(), tweens_.end(), tween) == tweens_.end()) tweens_.push_back(tween);
  attach();
}

std::shared_ptr<Tween> Juggler::tween(const std::shared_ptr<Object>& target, double seconds,
                                      const Value& properties, std::string_view transition) {
  auto t = std::make_shared<Tween>(target, seconds, transition);
  if (const ValueMap* members = properties.members()) {
    for (const auto& [name, value] : members->entries())
      if (value.isNumber()) t->animate(name, value.toNumber());
  }
  add(t);
  return t;
}

void Juggler::remove(const std::shared_ptr<Tween>& tween) {
  for (auto& t : tweens_)
    if (t == tween) t.reset();  // compacted after the running advance
}

void Juggler::removeTweens(const Object* target) {
  if (!target) return;
  for (auto& t : tweens_) {
    if (t && t->targetId() == target) {
      t->cancel();
      t.reset();
    }
  }
}

bool Juggler::containsTweens(const Object* target) const {
  if (!target) return false;
  return std::any_of(tweens_.begin(), tweens_.end(),
                     [target](const auto& t) { return t && !t->isComplete() && t->targetId() == target; });
}

void Juggler::purge() {
  for (auto& t : tweens_)
    if (t) t->cancel();
  tweens_.clear();
  detach();
}

size_t Juggler::size() const {
  return static_cast<size_t>(std::count_if(tweens_.begin(), tweens_.end(),
                                           [](const auto& t) { return t && !t->isComplete(); }));
}

void Juggler::advanceTime(double seconds) {
  // Tweens added while advancing wait for the next advance.
  size_t count = tweens_.size();
  for (size_t i = 0; i < count && i < tweens_.size(); ++i) {
    std::shared_ptr<Tween> t = tweens_[i];  // kept alive through its callbacks
    if (!t) continue;
    t->advanceTime(seconds);
    if (t->isComplete() && i < tweens_.size() && tweens_[i] == t) tweens_[i].reset();
  }
  std::erase_if(tweens_, [](const auto& t) { return !t || t->isComplete(); });
}

}  // namespace platform
