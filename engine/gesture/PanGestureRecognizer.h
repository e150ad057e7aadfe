#pragma once
// "pan": a drag. Begins when the touch has moved 10 px in x or in y from
// where it began (only when the description has a "began" callback), then
// reports each step through "changed" and "ended" at the lift.

#include <cmath>

#include "engine/gesture/GestureRecognizerPlugin.h"

namespace vornGesture {

class PanGestureRecognizer : public GestureRecognizerPlugin {
 public:
  explicit PanGestureRecognizer(int priority = 0, bool requireGestureRecognizerToFail = false);

  bool checkGesture(const TouchList& ts) override;
  bool updateValue(const TouchList& ts) override;
  void cancel() override;

  bool hasBegan() const { return _hasBegan; }

 private:
  double _ignoreDragDist = 10;
  bool _hasBegan = false;
  double _sX = NAN;
  double _sY = NAN;
};

}  // namespace vornGesture
