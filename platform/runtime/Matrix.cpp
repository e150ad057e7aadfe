/*
 * Composes and inverts affine transforms in place and finds the bounds of transformed rectangles;
 * rotate and prepend both go through concat.
 */
#include "platform/runtime/Matrix.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

void Matrix::concat(const Matrix& m) {
  // All six results are computed before setTo writes any field, so m may be *this.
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
  // Undoes the translation through the inverted linear part: scales 2 and 4 with offset (6, 8)
  // give 0.5, 0.25 and offset (-3, -2).
  double ntx = -(na * tx + nc * ty);
  double nty = -(nb * tx + nd * ty);
  setTo(na, nb, nc, nd, ntx, nty);
}

Rectangle Matrix::transformBounds(const Rectangle& r) const {
  // All four corners are needed, since rotation or skew can make any of them the extreme.
  const Point corners[4] = {{r.x, r.y}, {r.right(), r.y}, {r.x, r.bottom()}, {r.right(), r.bottom()}};
  return boundsOf(corners);
}

}  // namespace platform
