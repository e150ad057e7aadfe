/*
 * Plain coordinate copies that return the point written to, so calls can be chained; self-copying
 * changes nothing.
 */
#include "engine/foundation/MxPoint.h"

namespace tarvine {

MxPoint& MxPoint::make(double X, double Y, double Z) {
  x = X;
  y = Y;
  z = Z;
  return *this;
}

MxPoint& MxPoint::copyFrom(const MxPoint& point) {
  return make(point.x, point.y, point.z);
}

MxPoint& MxPoint::copyTo(MxPoint& point) const {
  point.x = x;
  point.y = y;
  point.z = z;
  return point;
}

}  // namespace tarvine
