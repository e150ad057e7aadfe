#pragma once
// "rotate": two fingers turning. Begins on the first event with two touches;
// then, for each update in which a finger moved, reports the angle change
// around the pivot (the point between the fingers' previous positions that
// divides them by how far each moved; a finger that stays still is the
// pivot) in radians within (-pi, pi], positive clockwise on the screen, the
// pivot's movement and the pivot in the target's local coordinates. Ends
// when a finger lifts or the touch count leaves two.

#include <cmath>

#include "engine/gesture/GestureRecognizerPlugin.h"
#include "platform/runtime/Point.h"

namespace vornGesture {

class RotationGestureRecognizer : public GestureRecognizerPlugin {
 public:
  explicit RotationGestureRecognizer(int priority = 0, bool requireGestureRecognizerToFail = false);

  bool checkGesture(const TouchList& ts) override;
  bool updateValue(const TouchList& ts) override;
  void cancel() override;

  bool hasBegan() const { return _hasBegan; }

 private:
  void keepCurrentAsPrevious();

  bool _hasBegan = false;
  double _x1 = NAN, _y1 = NAN, _x2 = NAN, _y2 = NAN;
  double _x3 = NAN, _y3 = NAN, _x4 = NAN, _y4 = NAN;
  double _cx = NAN, _cy = NAN;
  double _offsetX = 0, _offsetY = 0;
  double _angle1 = NAN;
  double _angle2 = NAN;
  platform::Point _localLocation;
};

}  // namespace vornGesture
