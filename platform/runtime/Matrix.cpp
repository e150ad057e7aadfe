#include "platform/runtime/Matrix.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

void Matrix::concat(const Matrix& m) {
  double na = a * m.a + b * m.c;
  double nb = a * m.b + b * m.d;
  double nc = c * m.a + d * m.c;
  double nd = c * m.b + d * m.d;
  double ntx = tx * m.a + ty * m.c + m.tx;
  double nty = tx * m.b + ty * m.d + m.ty;
  setTo(na, nb, nc, nd, ntx, nty);
}

void Matrix::prepend(const Matrix& m) {
  Matrix r = m;
  r.concat(*this);
  *this = r;
}

void Matrix::scale(double sx, double sy) {
  a *= sx;
  b *= sy;
  c *= sx;
  d *= sy;
  tx *= sx;
  ty *= sy;
}

void Matrix::rotate(double radians) {
  double cs = std::cos(radians), sn = std::sin(radians);
  concat(Matrix(cs, sn, -sn, cs, 0, 0));
}

void Matrix::invert() {
  double det = a * d - b * c;
  if (det == 0 || !std::isfinite(det)) {
    double nan = std::numeric_limits<double>::quiet_NaN();
    setTo(nan, nan, nan, nan, nan, nan);
    return;
  }
  double na = d / det, nb = -b / det, nc = -c / det, nd = a / det;
  double ntx = -(na * tx + nc * ty);
  double nty = -(nb * tx + nd * ty);
  setTo(na, nb, nc, nd, ntx, nty);
}

Rectangle Matrix::transformBounds(const Rectangle& r) const {
  Point p[4] = {transformPoint({r.x, r.y}), transformPoint({r.right(), r.y}),
                transformPoint({r.x, r.bottom()}), transformPoint({r.right(), r.bottom()})};
  double minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
  for (const Point& q : p) {
    minX = std::min(minX, q.x);
    maxX = std::max(maxX, q.x);
    minY = std::min(minY, q.y);
    maxY = std::max(maxY, q.y);
  }
  return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace platform
