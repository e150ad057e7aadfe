#pragma once
// "pinch": two fingers moving apart or together. Recognized by the manager
// when two touches are down; begins when a finger has moved 10 px in x or in
// y from where the touches began; then reports, per update, the movement of
// the centre, the ratio of the finger distances (the first one measured
// against the distance at the begin) and the centre in the target's local
// coordinates. Ends when a finger lifts or the touch count leaves two.

#include <cmath>

#include "engine/gesture/GestureRecognizerPlugin.h"
#include "platform/runtime/Point.h"

namespace vornGesture {

class PinchGestureRecognizer : public GestureRecognizerPlugin {
 public:
  explicit PinchGestureRecognizer(int priority = 0, bool requireGestureRecognizerToFail = false);

  bool checkGesture(const TouchList& ts) override;
  bool updateValue(const TouchList& ts) override;
  void cancel() override;

  bool hasBegan() const { return _hasBegan; }

 private:
  void clearCentre();
  // Ends a begun pinch (a finger lifted or the count left two).
  bool stop();
  bool crossedStartDistance(const platform::Touch& t1, const platform::Touch& t2) const;
  void begin(const platform::Touch& t1, const platform::Touch& t2);
  void reportTouches(GestureProbe::Kind kind, const char* what, const TouchList& ts) const;

  double _ignoreDragDist = 10;
  bool _hasBegan = false;
  double _x1 = NAN, _y1 = NAN, _x2 = NAN, _y2 = NAN;
  double _cx = 0, _cy = 0;
  double _offsetX = 0, _offsetY = 0;
  double _d1X = NAN, _d1Y = NAN;
  double _d2X = NAN, _d2Y = NAN;
  platform::Point _localLocation;
};

}  // namespace vornGesture
