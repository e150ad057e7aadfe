/*
 * Feeds queued step events to a handler in a loop, with draining_ turning a nested drain into an
 * immediate return.
 */
#include "engine/player/StepEventQueue.h"

namespace tarvine {

void StepEventQueue::drain(const Handler& handle) {
  if (draining_) return;
  draining_ = true;
  try {
    while (!events_.empty()) {
      const Event event = events_.front();
      // Removed before the handler runs, so empty() during handling speaks only of the events
      // still to come.
      events_.pop_front();
      handle(event);
    }
  } catch (...) {
    events_.clear();
    draining_ = false;
    throw;
  }
  draining_ = false;
}

}  // namespace tarvine
