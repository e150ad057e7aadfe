#pragma once
// "tap": a touch lifted without having left the target's drag area (80 px
// around its bounds by default; in point mode any move fails it). Reports
// "possible" at the touch's start and on every move while still possible.

#include "engine/gesture/GestureRecognizerPlugin.h"

namespace vornGesture {

class TapGestureRecognizer : public GestureRecognizerPlugin {
 public:
  explicit TapGestureRecognizer(int priority = 0, bool requireGestureRecognizerToFail = false);

  bool _onInitGesture(const std::shared_ptr<Gesture>& callback, const platform::Value& config,
                      GestureManager* g) override;
  bool checkGesture(const TouchList& ts) override;
  void cancel() override;

  unsigned maxDragDist() const { return _max_drag_dist; }
  bool pointMode() const { return _pointMode; }

 private:
  unsigned _max_drag_dist = 80;
  bool _pointMode = false;
};

}  // namespace vornGesture
