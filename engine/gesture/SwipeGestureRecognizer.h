#pragma once
// "swipe": judged at the lift from the touch's last move step: more than
// 5 px sideways at any speed, or more than 5 px vertically when that step
// came within 0.1 s of the one before.

#include <cmath>

#include "engine/gesture/GestureRecognizerPlugin.h"

namespace vornGesture {

class SwipeGestureRecognizer : public GestureRecognizerPlugin {
 public:
  explicit SwipeGestureRecognizer(int priority = 0, bool requireGestureRecognizerToFail = false);

  bool checkGesture(const TouchList& ts) override;
  // Calls "recognized" with a fresh event carrying the last step.
  void executeGesturRecognizedCallback() override;
  void cancel() override;

 private:
  double _point_max = 5;
  double _interval_max = 0.1;
  double _dx = NAN;
  double _dy = NAN;
  double _interval = 0;
  double _preTimeStamp = 0;
};

}  // namespace vornGesture
