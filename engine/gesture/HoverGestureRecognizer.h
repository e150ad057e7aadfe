#pragma once
// "hover": a pointer moving over the target without contact. Begins at the
// second hover sample inside the drag area (80 px, config "max_dist") that
// follows the previous one within 0.1 s; ends when the pointer leaves the
// area or no touch is left. The manager recognizes it for every hover
// sample outside the area.

#include "engine/gesture/GestureRecognizerPlugin.h"

namespace vornGesture {

class HoverGestureRecognizer : public GestureRecognizerPlugin {
 public:
  explicit HoverGestureRecognizer(int priority = 0, bool requireGestureRecognizerToFail = false);

  bool _onInitGesture(const std::shared_ptr<Gesture>& callback, const platform::Value& config,
                      GestureManager* g) override;
  bool checkGesture(const TouchList& ts) override;
  void cancel() override;

  unsigned maxDragDist() const { return _max_drag_dist; }
  bool hasBegan() const { return _hasBegan; }

 private:
  unsigned _max_drag_dist = 80;
  double _interval_max = 0.1;
  double _interval = 0;
  double _preTimeStamp = 0;
  bool _hasBegan = false;
  bool _prepare = false;
};

}  // namespace vornGesture
