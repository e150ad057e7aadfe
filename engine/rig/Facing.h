#pragma once
// A facing of a character or part: whole degrees in the horizontal plane,
// 0 to 359. A facing above 180 is drawn as the mirror image of 360 minus
// it, so records hold layers and tracks for 0 to 180 only: folded() is the
// facing a record is read at, isMirrored() whether the picture is flipped.

namespace tarvine {

class Facing {
 public:
  constexpr explicit Facing(int degrees) : degrees_(degrees) {}

  constexpr int degrees() const { return degrees_; }
  constexpr bool isMirrored() const { return degrees_ > 180; }
  constexpr int folded() const { return degrees_ <= 180 ? degrees_ : 360 - degrees_; }
  // The facing seen in a mirror: 360 minus this one.
  constexpr Facing mirror() const { return Facing(360 - degrees_); }

  // Whether a facing held as a number (not set, or not whole) draws mirrored.
  static constexpr bool mirrors(double degrees) { return degrees > 180; }

  friend constexpr bool operator==(Facing a, Facing b) { return a.degrees_ == b.degrees_; }
  friend constexpr bool operator!=(Facing a, Facing b) { return a.degrees_ != b.degrees_; }

 private:
  int degrees_;
};

}  // namespace tarvine
