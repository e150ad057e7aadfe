#pragma once
// One finger (or pointer) on the stage. The same object follows the finger
// from began to ended; positions are in stage coordinates, timestamps in
// seconds of the run loop's clock. The target is the object hit when the
// finger came down (hover: hit anew on every sample).

#include <memory>

#include "platform/core/Object.h"
#include "platform/runtime/Point.h"
#include "platform/scene/TouchPhase.h"

namespace platform {

class DisplayObject;

class Touch : public Object {
  PLATFORM_OBJECT(Touch)
 public:
  explicit Touch(int id) : id_(id) {}

  int id() const { return id_; }
  double globalX() const { return globalX_; }
  double globalY() const { return globalY_; }
  double previousGlobalX() const { return previousGlobalX_; }
  double previousGlobalY() const { return previousGlobalY_; }
  TouchPhase phase() const { return phase_; }
  const char* phaseName() const { return touchPhaseName(phase_); }
  double timestamp() const { return timestamp_; }
  std::shared_ptr<DisplayObject> target() const { return target_.lock(); }

  // Positions converted into the space of an object (null: the stage).
  Point getLocation(const DisplayObject* space) const;
  Point getPreviousLocation(const DisplayObject* space) const;
  Point getMovement(const DisplayObject* space) const;
  // Whether the target is obj or lies under it.
  bool isTouching(const DisplayObject* obj) const;

  // Set by the touch processor (and tests building touches by hand).
  void setPosition(double x, double y) {
    globalX_ = x;
    globalY_ = y;
  }
  void setPreviousPosition(double x, double y) {
    previousGlobalX_ = x;
    previousGlobalY_ = y;
  }
  void setPhase(TouchPhase p) { phase_ = p; }
  void setTimestamp(double seconds) { timestamp_ = seconds; }
  void setTarget(std::shared_ptr<DisplayObject> t) { target_ = std::move(t); }

 private:
  int id_;
  double globalX_ = 0, globalY_ = 0, previousGlobalX_ = 0, previousGlobalY_ = 0;
  TouchPhase phase_ = TouchPhase::Hover;
  double timestamp_ = 0;
  std::weak_ptr<DisplayObject> target_;  // weak: a touch never keeps its target alive
};

using TouchRef = std::shared_ptr<Touch>;

}  // namespace platform
