/*
 * Rounds in steps of 1/b: round(-2.5, 1) floors to -3, then adds 1, giving -2.
 */
#include "engine/foundation/MathUtil.h"

#include <cmath>

namespace tarvine {

double MathUtil::round(double n, double b) {
  const double x = n * b;
  double r = std::floor(x);
  if (x - r >= 0.5) r += 1;
  return r / b;
}

double MathUtil::floor(double n, double b) {
  return std::floor(n * b) / b;
}

}  // namespace tarvine
