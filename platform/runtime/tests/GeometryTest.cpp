/*
 * Checks rectangle and matrix arithmetic against results worked out by hand, including empty
 * rectangles and a matrix that has no inverse.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/runtime/Matrix.h"
#include "platform/runtime/Rectangle.h"

using namespace platform;

TEST(GeometryTest, RectangleContainmentIntersectionAndUnion) {
  Rectangle r(10, 20, 30, 40);
  EXPECT_TRUE(r.contains(10, 20));
  EXPECT_FALSE(r.contains(40, 30));  // right edge is outside
  EXPECT_FALSE(r.contains(20, 60));  // bottom edge is outside
  // The rectangle spans x 10 to 40 and y 20 to 60, so the overlap runs from (30, 50) to (40, 60).
  EXPECT_EQ(r.intersection(Rectangle(30, 50, 100, 100)), Rectangle(30, 50, 10, 10));
  EXPECT_TRUE(r.intersection(Rectangle(40, 20, 5, 5)).isEmpty());
  EXPECT_EQ(r.unionWith(Rectangle(0, 0, 5, 5)), Rectangle(0, 0, 40, 60));
  // An empty rectangle adds nothing to a union; counting its origin would stretch the result to
  // (0, 0, 40, 60).
  EXPECT_EQ(Rectangle().unionWith(r), r);
  EXPECT_TRUE(r.containsRect(Rectangle(10, 20, 30, 40)));
  EXPECT_FALSE(r.containsRect(Rectangle(10, 20, 31, 40)));
}

TEST(GeometryTest, MatrixConcatInvertAndBounds) {
  Matrix m;
  m.scale(2, 3);
  m.rotate(std::numbers::pi / 2);
  m.translate(10, 20);
  // (1, 0) -> scaled (2, 0) -> rotated (0, 2) -> moved (10, 22)
  Point p = m.transformPoint({1, 0});
  // The sine and cosine of a rounded pi / 2 are inexact, hence the tolerance.
  EXPECT_NEAR(p.x, 10, 1e-12);
  EXPECT_NEAR(p.y, 22, 1e-12);
  Point back = m.inverted().transformPoint(p);
  EXPECT_NEAR(back.x, 1, 1e-12);
  EXPECT_NEAR(back.y, 0, 1e-12);
  Matrix first(1, 0, 0, 1, 5, 0), second(2, 0, 0, 2, 0, 0);
  Matrix a = first;
  a.concat(second);  // move, then scale
  EXPECT_EQ(a.transformPoint({0, 0}), Point(10, 0));
  Matrix b = first;
  b.prepend(second);  // scale, then move
  EXPECT_EQ(b.transformPoint({0, 0}), Point(5, 0));
  Matrix singular(0, 0, 0, 1, 0, 0);
  singular.invert();
  // Inverting a matrix with determinant 0 does not throw here but leaves NaN behind.
  EXPECT_TRUE(std::isnan(singular.a));
  // This matrix sends (x, y) to (-y, x), so x covers -5 to 0 and y covers 0 to 10.
  Rectangle rb = Matrix(0, 1, -1, 0, 0, 0).transformBounds(Rectangle(0, 0, 10, 5));
  EXPECT_NEAR(rb.x, -5, 1e-12);
  EXPECT_NEAR(rb.width, 5, 1e-12);
  EXPECT_NEAR(rb.height, 10, 1e-12);
}
