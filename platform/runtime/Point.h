/*
 * A plain value pair of doubles: setTo and offset change it in place, the operators return new
 * points.
 */
#pragma once
// A 2D point (or vector) in some coordinate space.

#include <cmath>

namespace platform {

struct Point {
  double x = 0;
  double y = 0;

  Point() = default;
  Point(double px, double py) : x(px), y(py) {}

  void setTo(double px, double py) {
    x = px;
    y = py;
  }
  void offset(double dx, double dy) {
    x += dx;
    y += dy;
  }
  double length() const { return std::hypot(x, y); }
  static double distance(const Point& a, const Point& b) { return std::hypot(a.x - b.x, a.y - b.y); }

  Point operator+(const Point& o) const { return {x + o.x, y + o.y}; }
  Point operator-(const Point& o) const { return {x - o.x, y - o.y}; }
  // Exact comparison without tolerance: 0.1 + 0.2 does not equal 0.3, and a NaN coordinate equals
  // nothing, itself included.
  bool operator==(const Point& o) const { return x == o.x && y == o.y; }
};

}  // namespace platform
