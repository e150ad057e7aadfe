#pragma once
// Rounding to a precision given as steps per unit (100 keeps two decimals).

namespace tarvine {

class MathUtil {
 public:
  static constexpr int MAX_VALUE = 2147483647;
  static constexpr double NUMBER_DIFF = 0.0001;

  // Round half toward positive infinity of n * b, divided by b.
  static double round(double n, double b);
  static double floor(double n, double b);
};

}  // namespace tarvine
