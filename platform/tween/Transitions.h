#pragma once
// Named easing curves: each maps a time ratio in [0, 1] to an eased ratio,
// 0 at the start and 1 at the end (back and elastic curves overshoot in
// between). The registry is shared by tweens and by anything that looks a
// curve up by name.

#include <functional>
#include <string>
#include <string_view>

namespace platform {

using Transition = std::function<double(double ratio)>;

class Transitions {
 public:
  static constexpr const char* LINEAR = "linear";
  static constexpr const char* EASE_IN = "easeIn";
  static constexpr const char* EASE_OUT = "easeOut";
  static constexpr const char* EASE_IN_OUT = "easeInOut";
  static constexpr const char* EASE_OUT_IN = "easeOutIn";
  static constexpr const char* EASE_IN_BACK = "easeInBack";
  static constexpr const char* EASE_OUT_BACK = "easeOutBack";
  static constexpr const char* EASE_IN_OUT_BACK = "easeInOutBack";
  static constexpr const char* EASE_OUT_IN_BACK = "easeOutInBack";
  static constexpr const char* EASE_IN_ELASTIC = "easeInElastic";
  static constexpr const char* EASE_OUT_ELASTIC = "easeOutElastic";
  static constexpr const char* EASE_IN_OUT_ELASTIC = "easeInOutElastic";
  static constexpr const char* EASE_OUT_IN_ELASTIC = "easeOutInElastic";
  static constexpr const char* EASE_IN_BOUNCE = "easeInBounce";
  static constexpr const char* EASE_OUT_BOUNCE = "easeOutBounce";
  static constexpr const char* EASE_IN_OUT_BOUNCE = "easeInOutBounce";
  static constexpr const char* EASE_OUT_IN_BOUNCE = "easeOutInBounce";

  // Overshoot of the back curves.
  static constexpr double BACK_OVERSHOOT = 1.70158;

  // The curve registered under the name; an empty function when none is.
  static Transition get(std::string_view name);
  static bool has(std::string_view name);
  // Adds or replaces a curve.
  static void add(const std::string& name, Transition curve);

  // The curves themselves, for callers that need no lookup.
  static double linear(double r);
  static double easeIn(double r);
  static double easeOut(double r);
  static double easeInOut(double r);
  static double easeOutIn(double r);
  static double easeInBack(double r);
  static double easeOutBack(double r);
  static double easeInOutBack(double r);
  static double easeOutInBack(double r);
  static double easeInElastic(double r);
  static double easeOutElastic(double r);
  static double easeInOutElastic(double r);
  static double easeOutInElastic(double r);
  static double easeInBounce(double r);
  static double easeOutBounce(double r);
  static double easeInOutBounce(double r);
  static double easeOutInBounce(double r);
};

}  // namespace platform
