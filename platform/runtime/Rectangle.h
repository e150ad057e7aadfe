#pragma once
// An axis-aligned rectangle: top-left corner and size. Containment is
// half-open: the left and top edges are inside, the right and bottom not.

#include <string>

#include "platform/runtime/Point.h"

namespace platform {

struct Rectangle {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  Rectangle() = default;
  Rectangle(double rx, double ry, double w, double h) : x(rx), y(ry), width(w), height(h) {}

  void setTo(double rx, double ry, double w, double h) {
    x = rx;
    y = ry;
    width = w;
    height = h;
  }
  void setEmpty() { x = y = width = height = 0; }

  double left() const { return x; }
  double top() const { return y; }
  double right() const { return x + width; }
  double bottom() const { return y + height; }
  Point topLeft() const { return {x, y}; }
  Point bottomRight() const { return {x + width, y + height}; }

  bool isEmpty() const { return !(width > 0) || !(height > 0); }
  bool contains(double px, double py) const {
    return px >= x && py >= y && px < x + width && py < y + height;
  }
  bool containsPoint(const Point& p) const { return contains(p.x, p.y); }
  bool containsRect(const Rectangle& r) const;
  bool intersects(const Rectangle& r) const;
  // The overlap; an empty rectangle (all zero) when there is none.
  Rectangle intersection(const Rectangle& r) const;
  // The smallest rectangle holding both; an empty one does not count.
  Rectangle unionWith(const Rectangle& r) const;
  void inflate(double dx, double dy) {
    x -= dx;
    y -= dy;
    width += 2 * dx;
    height += 2 * dy;
  }
  void offset(double dx, double dy) {
    x += dx;
    y += dy;
  }
  bool operator==(const Rectangle& o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height;
  }
  // "(x=1, y=2, w=3, h=4)", for diagnostics.
  std::string toString() const;
};

}  // namespace platform
