// The step engine's event queue: first in first out, events pushed while a
// drain runs are handled by that drain, a drain inside a drain returns at
// once, and a handler that throws drops what followed from it.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/player/StepEventQueue.h"

namespace tarvine {
namespace {

using Event = StepEngineState::Event;

// Comparing names instead of enum values makes a failed expectation readable.
std::vector<std::string> names(const std::vector<Event>& events) {
  std::vector<std::string> out;
  for (Event e : events) out.emplace_back(StepEngineState::name(e));
  return out;
}

TEST(StepEventQueue, DrainsInOrderIncludingWhatTheHandlersPushAndNeverNests) {
  struct Case {
    const char* what;
    // What the handler pushes (and whether it drains again) on meeting an event.
    Event on;
    std::vector<Event> pushes;
    bool drainsAgain;
    std::vector<std::string> handled;
  };
  // Each case starts with Stop and Pause queued. In the last one, meeting Stop pushes Resume
  // behind Pause and drains again; that inner call must handle nothing, so the order stays Stop,
  // Pause, Resume.
  const Case cases[] = {
      {"nothing pushed", Event::Play, {}, false, {"Stop", "Pause"}},
      {"pushed events come after the queued ones",
       Event::Stop,
       {Event::Resume, Event::Play},
       false,
       {"Stop", "Pause", "Resume", "Play"}},
      {"a drain from a handler leaves them to the running drain",
       Event::Stop,
       {Event::Resume},
       true,
       {"Stop", "Pause", "Resume"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StepEventQueue queue;
    std::vector<Event> handled;
    int depth = 0, deepest = 0;
    // A named std::function, because the handler has to pass itself to the inner drain.
    std::function<void(Event)> handle = [&](Event e) {
      // The depth would reach 2 if an inner drain called the handler while an outer call was still
      // running.
      deepest = std::max(deepest, ++depth);
      handled.push_back(e);
      if (e == c.on) {
        for (Event p : c.pushes) queue.push(p);
        if (c.drainsAgain) queue.drain(handle);
        // Also checked after the inner drain has returned, which must not end the draining state
        // of the outer one.
        EXPECT_TRUE(queue.isDraining());
      }
      --depth;
    };
    queue.push(Event::Stop);
    queue.push(Event::Pause);
    EXPECT_FALSE(queue.isDraining());
    queue.drain(handle);
    EXPECT_EQ(names(handled), c.handled);
    EXPECT_EQ(deepest, 1) << "no handler runs inside another";
    EXPECT_TRUE(queue.empty());
    EXPECT_FALSE(queue.isDraining());
  }
}

TEST(StepEventQueue, ALongChainIsALoopNotARecursion) {
  StepEventQueue queue;
  int handled = 0;
  std::function<void(Event)> handle = [&](Event) {
    // Every call but the last pushes one event and drains again. If those drains nested, the stack
    // would grow by about 100000 handler calls; the outer loop must pick the events up instead.
    if (++handled < 100000) {
      queue.push(Event::NextStep);
      queue.drain(handle);
    }
  };
  queue.push(Event::NextStep);
  queue.drain(handle);
  EXPECT_EQ(handled, 100000);
}

TEST(StepEventQueue, AHandlerThatThrowsDropsTheRestAndTheQueueWorksOn) {
  StepEventQueue queue;
  std::vector<Event> handled;
  queue.push(Event::Stop);
  queue.push(Event::Pause);
  queue.push(Event::Resume);
  EXPECT_THROW(queue.drain([&](Event e) {
    // Recorded before the throw, so Pause counts as handled while Resume, still queued, is
    // dropped.
    handled.push_back(e);
    if (e == Event::Pause) throw std::runtime_error("handler failed");
  }),
               std::runtime_error);
  EXPECT_EQ(names(handled), (std::vector<std::string>{"Stop", "Pause"}));
  EXPECT_TRUE(queue.empty());
  EXPECT_FALSE(queue.isDraining());
  // If the draining state survived the exception, this drain would return at once as a nested one
  // and Play would be missing.
  queue.push(Event::Play);
  queue.drain([&](Event e) { handled.push_back(e); });
  EXPECT_EQ(names(handled), (std::vector<std::string>{"Stop", "Pause", "Play"}));
}

}  // namespace
}  // namespace tarvine
