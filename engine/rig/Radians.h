#pragma once
// An angle in radians, the unit the matrices turn and skew by.

namespace tarvine {

class Radians {
 public:
  constexpr explicit Radians(double value) : value_(value) {}
  constexpr double value() const { return value_; }

 private:
  double value_;
};

}  // namespace tarvine
