#pragma once
// A turn by a whole number of quarter turns, clockwise as seen on the
// screen (y pointing down): 0 to 3. A view carries one about its centre
// (its bounds are then its frame's size with width and height exchanged
// for an odd turn), and the window shows the phone's screen turned by one
// when the interface is held in landscape or upside down.
//
// Radians are read to the nearest quarter turn: pi / 2 is one clockwise
// quarter, -pi / 2 three.

#include "platform/native/Geometry.h"

namespace platform::native {

class QuarterTurn {
 public:
  constexpr QuarterTurn() = default;
  constexpr explicit QuarterTurn(int quarters) : quarters_(((quarters % 4) + 4) % 4) {}
  static QuarterTurn fromRadians(double radians);

  int quarters() const { return quarters_; }
  double radians() const;
  bool isIdentity() const { return quarters_ == 0; }
  bool swapsAxes() const { return quarters_ % 2 == 1; }
  QuarterTurn inverse() const { return QuarterTurn(-quarters_); }
  bool operator==(const QuarterTurn&) const = default;

  // A vector (an offset from a centre) turned.
  Point apply(Point v) const;
  Size apply(Size s) const { return swapsAxes() ? Size{s.height, s.width} : s; }
  // A point of a box of size `from`, turned with the box about its centre,
  // in the turned box (of size apply(from)) whose top left is the origin.
  Point applyInBox(Point p, Size from) const;
  // The rectangle covered by a rectangle of the box `from` once turned.
  Rect applyInBox(const Rect& r, Size from) const;

 private:
  int quarters_ = 0;
};

}  // namespace platform::native
