#pragma once
// An angle in degrees, the unit of key frames (rotate, chamferX, chamferY)
// and facings. radians() converts with the film engine's own factor
// (0.017453293 per degree, MxSprite::DEGREE), not with an exact pi, so poses
// come out as they always have.

#include "engine/rig/Radians.h"

namespace tarvine {

class Degrees {
 public:
  static constexpr double kRadiansPerDegree = 0.017453293;

  constexpr explicit Degrees(double value) : value_(value) {}
  constexpr double value() const { return value_; }
  constexpr Radians radians() const { return Radians(value_ * kRadiansPerDegree); }

 private:
  double value_;
};

}  // namespace tarvine
