/*
 * Keeps the list of live touches and turns each batch of samples into one event. Every entry point
 * goes through process(), which splits the samples so that an id occurs once per batch.
 * processBatch() then updates the touches, settles their targets, delivers the event and finally
 * drops finished touches. That order lets listeners still see an ended touch and its target.
 */
#include "platform/scene/TouchProcessor.h"

#include <algorithm>

#include "platform/core/RunLoop.h"
#include "platform/scene/Stage.h"
#include "platform/scene/TouchEvent.h"

namespace platform {

TouchRef TouchProcessor::touchById(int id) const {
  for (const auto& t : current_)
    if (t->id() == id) return t;
  return nullptr;
}

void TouchProcessor::process(const std::vector<TouchSample>& samples) {
  std::vector<TouchSample> pending = samples;
  while (!pending.empty()) {
    // For ids 1, 1, 2 the first batch takes the first sample of 1 and that of 2, and the second
    // sample of 1 waits for the next round. Each round takes at least one sample, so the loop
    // ends.
    std::vector<TouchSample> batch, later;
    for (const auto& s : pending) {
      bool seen = std::any_of(batch.begin(), batch.end(), [&](const TouchSample& b) { return b.id == s.id; });
      (seen ? later : batch).push_back(s);
    }
    processBatch(batch);
    pending.swap(later);
  }
}

void TouchProcessor::leave(int id) {
  process({{id, TouchPhase::Hover, 0, 0, true}});
}

// The samples are collected first because process() removes ended touches from current_, which
// would upset a loop over it. Hovering touches have no contact to end and stay.
void TouchProcessor::cancelTouches() {
  std::vector<TouchSample> samples;
  for (const auto& t : current_)
    if (t->phase() != TouchPhase::Hover)
      samples.push_back({t->id(), TouchPhase::Ended, t->globalX(), t->globalY()});
  if (!samples.empty()) process(samples);
}

void TouchProcessor::processBatch(const std::vector<TouchSample>& batch) {
  // Holds the stage for the whole batch, since a listener may drop the last other reference to it.
  auto keepStage = stage_.self();
  // Touches named in this batch get their new phase further down; hovering ones keep theirs.
  for (const auto& t : current_)
    if (t->phase() == TouchPhase::Began || t->phase() == TouchPhase::Moved)
      t->setPhase(TouchPhase::Stationary);

  double now = RunLoop::main().now() / 1000.0;
  std::vector<TouchRef> updated;
  std::vector<TouchRef> leaving;
  for (TouchSample s : batch) {
    TouchRef t = touchById(s.id);
    bool fingerDown = t && t->phase() != TouchPhase::Hover;
    if (s.leave) {
      if (!t || fingerDown) continue;  // only a hovering pointer leaves
      // A leave sample carries no useful position, so the last known one is used and the pointer
      // does not seem to jump to 0, 0.
      s.x = t->globalX();
      s.y = t->globalY();
    }
    if (!t) {
      if (s.phase != TouchPhase::Began && s.phase != TouchPhase::Hover) continue;  // never began
      t = std::make_shared<Touch>(s.id);
      // Set before the previous position is copied below, so a new touch starts with no movement.
      t->setPosition(s.x, s.y);
      current_.push_back(t);
    } else if ((s.phase == TouchPhase::Began && fingerDown) ||  // already down
               ((s.phase == TouchPhase::Moved || s.phase == TouchPhase::Ended) &&
                !fingerDown) ||                                   // a hovering pointer must come down first
               (s.phase == TouchPhase::Hover && fingerDown)) {  // a finger in contact does not hover
      continue;
    }
    t->setPreviousPosition(t->globalX(), t->globalY());
    t->setPosition(s.x, s.y);
    // A touch named in a batch counts as moved even when its sample says stationary.
    t->setPhase(s.phase == TouchPhase::Stationary ? TouchPhase::Moved : s.phase);
    t->setTimestamp(now);
    updated.push_back(t);
    if (s.leave) leaving.push_back(t);
  }
  if (updated.empty()) return;

  // Old targets are held here before hit testing replaces them, so that an object the pointer has
  // just left can still be told.
  std::vector<std::pair<TouchRef, std::shared_ptr<DisplayObject>>> hovering;
  for (const auto& t : updated) {
    if (t->phase() == TouchPhase::Hover && t->target()) hovering.emplace_back(t, t->target());
    if (t->phase() == TouchPhase::Hover || t->phase() == TouchPhase::Began) {
      bool left = std::find(leaving.begin(), leaving.end(), t) != leaving.end();
      DisplayObject* hit = left ? nullptr : stage_.hitTest({t->globalX(), t->globalY()}, true);
      t->setTarget(hit ? hit->self() : nullptr);
    }
  }

  // The event gets its own copy of the list, so removing touches from current_ does not alter what
  // listeners hold.
  TouchEvent event(current_, now);
  // Shared by all deliveries of this event: a parent common to two targets hears it only with the
  // first.
  std::unordered_set<const DisplayObject*> visited;
  for (const auto& [t, old] : hovering)
    if (t->target() != old) deliver(event, old, visited);
  for (const auto& t : updated)
    if (auto target = t->target()) deliver(event, target, visited);

  std::erase_if(current_, [&](const TouchRef& t) {
    return t->phase() == TouchPhase::Ended || std::find(leaving.begin(), leaving.end(), t) != leaving.end();
  });
}

void TouchProcessor::deliver(TouchEvent& event, const std::shared_ptr<DisplayObject>& target,
                             std::unordered_set<const DisplayObject*>& visited) {
  if (visited.count(target.get())) return;
  std::vector<std::shared_ptr<DisplayObject>> chain;
  // The chain is fixed, with owning references, before any listener runs, so a listener that
  // removes objects does not change who hears the event. Objects are marked as visited here, so
  // those cut off by a stopped propagation are not reached through a later target either.
  for (DisplayObject* cur = target.get(); cur; cur = cur->parent())
    if (visited.insert(cur).second) chain.push_back(cur->self());
  // The event does not bubble by itself: dispatching sets its target and
  // runs the target's listeners, then the parents hear it in turn.
  chain[0]->dispatchEvent(event);
  for (size_t i = 1; i < chain.size() && !event.propagationStopped(); ++i)
    DisplayObject::deliverToListeners(*chain[i], event);
}

}  // namespace platform
