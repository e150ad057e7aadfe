#pragma once
// The "touch" event: sent to the target of every touch that changed and on
// up its parents (the touch processor does the bubbling, so bubbles() is
// false), carrying all touches currently on the stage. Each object hears a
// given touch event at most once. data() holds the touches as an array.

#include <optional>
#include <vector>

#include "platform/core/EventDispatcher.h"
#include "platform/scene/Touch.h"

namespace platform {

class TouchEvent : public Event {
  PLATFORM_OBJECT(TouchEvent)
 public:
  static constexpr const char* TOUCH = "touch";

  TouchEvent(std::vector<TouchRef> touches, double timestamp);

  const std::vector<TouchRef>& touches() const { return touches_; }
  double timestamp() const { return timestamp_; }

  // The touches whose target is obj or lies under it, optionally only in one phase.
  std::vector<TouchRef> getTouches(const DisplayObject* obj, std::optional<TouchPhase> phase = {}) const;
  // The first such touch (or the one with that id), or null.
  TouchRef getTouch(const DisplayObject* obj, std::optional<TouchPhase> phase = {}, int id = -1) const;
  // Whether any touch of the event touches obj.
  bool interactsWith(const DisplayObject* obj) const;

 private:
  std::vector<TouchRef> touches_;
  double timestamp_;
};

}  // namespace platform
