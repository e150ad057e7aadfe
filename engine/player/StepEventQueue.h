#pragma once
// The step engine's events in the order they happened, handled at one
// point.
//
// push() appends an event. drain() hands the queued events to the handler
// one after another, first in first out, including those pushed while they
// are handled (by the handler itself, or by a listener or statement it
// runs), and returns once the queue is empty. A drain called while one
// runs returns at once and leaves its events to the running drain, so a
// handler never runs inside another: a chain of steps that end at once is
// a loop, not a recursion. When a handler throws, the events still queued
// are dropped (they followed from the one that failed) and the exception
// goes on to the caller.

#include <deque>
#include <functional>

#include "engine/player/StepEngineState.h"

namespace tarvine {

class StepEventQueue {
 public:
  using Event = StepEngineState::Event;
  using Handler = std::function<void(Event)>;

  void push(Event event) { events_.push_back(event); }
  void drain(const Handler& handle);
  bool isDraining() const { return draining_; }
  bool empty() const { return events_.empty(); }

 private:
  std::deque<Event> events_;
  bool draining_ = false;
};

}  // namespace tarvine
