#pragma once
// A 2D affine transformation:
//   | a  c  tx |
//   | b  d  ty |
// mapping (x, y) to (a*x + c*y + tx, b*x + d*y + ty). concat(m) appends m
// (this transformation first, then m); prepend(m) puts m first.

#include "platform/runtime/Point.h"
#include "platform/runtime/Rectangle.h"

namespace platform {

struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  Matrix() = default;
  Matrix(double ma, double mb, double mc, double md, double mtx, double mty)
      : a(ma), b(mb), c(mc), d(md), tx(mtx), ty(mty) {}

  void setTo(double ma, double mb, double mc, double md, double mtx, double mty) {
    a = ma;
    b = mb;
    c = mc;
    d = md;
    tx = mtx;
    ty = mty;
  }
  void identity() { setTo(1, 0, 0, 1, 0, 0); }
  bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }

  void concat(const Matrix& m);
  void prepend(const Matrix& m);
  void translate(double dx, double dy) {
    tx += dx;
    ty += dy;
  }
  void scale(double sx, double sy);
  void rotate(double radians);
  // Inverts in place. A singular matrix becomes all NaN, so that nothing
  // maps through it (a zero-scaled object is never hit).
  void invert();
  Matrix inverted() const {
    Matrix m = *this;
    m.invert();
    return m;
  }

  Point transformPoint(const Point& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Point deltaTransformPoint(const Point& p) const { return {a * p.x + c * p.y, b * p.x + d * p.y}; }
  // The axis-aligned bounds of a transformed rectangle.
  Rectangle transformBounds(const Rectangle& r) const;
  // The axis-aligned bounds of transformed points (empty at the origin for none).
  template <class Points>
  Rectangle boundsOf(const Points& points) const {
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (const Point& v : points) {
      Point p = transformPoint(v);
      minX = p.x < minX ? p.x : minX;
      maxX = p.x > maxX ? p.x : maxX;
      minY = p.y < minY ? p.y : minY;
      maxY = p.y > maxY ? p.y : maxY;
    }
    if (maxX < minX) return Rectangle();
    return {minX, minY, maxX - minX, maxY - minY};
  }

  bool operator==(const Matrix& o) const {
    return a == o.a && b == o.b && c == o.c && d == o.d && tx == o.tx && ty == o.ty;
  }
};

}  // namespace platform
