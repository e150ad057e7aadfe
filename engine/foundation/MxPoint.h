#pragma once
// A point with three coordinates.

namespace tarvine {

class MxPoint {
 public:
  explicit MxPoint(double X = 0, double Y = 0, double Z = 0) : x(X), y(Y), z(Z) {}

  MxPoint& make(double X = 0, double Y = 0, double Z = 0);
  MxPoint& copyFrom(const MxPoint& point);
  MxPoint& copyTo(MxPoint& point) const;
  // From and to a two-dimensional point of the display layer (any type with
  // public x and y); z is dropped on the way out and zeroed on the way in.
  template <class P>
  MxPoint& copyFromFlash(const P& flashPoint) {
    x = flashPoint.x;
    y = flashPoint.y;
    z = 0;
    return *this;
  }
  template <class P>
  P& copyToFlash(P& flashPoint) const {
    flashPoint.x = x;
    flashPoint.y = y;
    return flashPoint;
  }

  double x;
  double y;
  double z;
};

}  // namespace tarvine
