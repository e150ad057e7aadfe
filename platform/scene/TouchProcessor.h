#pragma once
// Turns raw touch samples (stage coordinates) into "touch" events. Each
// call of process() is one touch event: the touches it names are updated
// (a finger unknown to the processor must begin, or hover, first), the others
// that had begun or moved become stationary, targets are hit-tested for new
// and hovering touches, and the event goes to the target of every updated
// touch (and, when a hovering touch changed its target, to the old target).
// Ended touches, and hovering touches that left, are dropped afterwards.
// Timestamps come from the run loop's clock.

#include <unordered_set>
#include <vector>

#include "platform/scene/Touch.h"

namespace platform {

class Stage;
class DisplayObject;

struct TouchSample {
  int id = 0;
  TouchPhase phase = TouchPhase::Began;
  double x = 0;
  double y = 0;
  bool leave = false;  // a hovering pointer leaves the stage
};

class TouchProcessor {
 public:
  explicit TouchProcessor(Stage& stage) : stage_(stage) {}

  // Several samples of the same id are split over successive events.
  void process(const std::vector<TouchSample>& samples);
  void began(int id, double x, double y) { process({{id, TouchPhase::Began, x, y}}); }
  void moved(int id, double x, double y) { process({{id, TouchPhase::Moved, x, y}}); }
  void ended(int id, double x, double y) { process({{id, TouchPhase::Ended, x, y}}); }
  void hover(int id, double x, double y) { process({{id, TouchPhase::Hover, x, y}}); }
  void leave(int id);
  // Ends every touch where it is (e.g. when the application is deactivated).
  void cancelTouches();

  const std::vector<TouchRef>& currentTouches() const { return current_; }
  TouchRef touchById(int id) const;

 private:
  void processBatch(const std::vector<TouchSample>& batch);
  // Sends the event to target and up its parents, skipping objects that
  // already heard it (each object hears one touch event once).
  void deliver(class TouchEvent& event, const std::shared_ptr<DisplayObject>& target,
               std::unordered_set<const DisplayObject*>& visited);

  Stage& stage_;
  std::vector<TouchRef> current_;
};

}  // namespace platform
