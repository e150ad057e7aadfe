/*
 * Computes easing curves as plain functions of a time ratio and keeps them in one table keyed by
 * name. The cubic, back, elastic and bounce families each have an in and an out form, and their
 * in-out and out-in forms join those two at the half way point. Lookups and additions share the
 * table, so a curve added under a built-in name changes what later lookups return, while direct
 * calls to the static functions stay as they are.
 */
#include "platform/tween/Transitions.h"

#include <cmath>
#include <map>
#include <numbers>

namespace platform {

namespace {

// First half runs `first` on the doubled ratio, second half runs `second`.
double combined(double (*first)(double), double (*second)(double), double r) {
  // With easeIn first, a ratio of 0.25 gives 0.5 * easeIn(0.5) = 0.0625.
  if (r < 0.5) return 0.5 * first(r * 2.0);
  // At 0.5 this gives 0.5 * second(0) + 0.5, so the halves meet without a jump only if the first
  // curve ends at 1 and the second starts at 0.
  return 0.5 * second((r - 0.5) * 2.0) + 0.5;
}

std::map<std::string, Transition, std::less<>>& registry() {
  // Filled on the first call. The transparent std::less<> lets find take a string_view without
  // building a string.
  static std::map<std::string, Transition, std::less<>> table = {
      {Transitions::LINEAR, &Transitions::linear},
      {Transitions::EASE_IN, &Transitions::easeIn},
      {Transitions::EASE_OUT, &Transitions::easeOut},
      {Transitions::EASE_IN_OUT, &Transitions::easeInOut},
      {Transitions::EASE_OUT_IN, &Transitions::easeOutIn},
      {Transitions::EASE_IN_BACK, &Transitions::easeInBack},
      {Transitions::EASE_OUT_BACK, &Transitions::easeOutBack},
      {Transitions::EASE_IN_OUT_BACK, &Transitions::easeInOutBack},
      {Transitions::EASE_OUT_IN_BACK, &Transitions::easeOutInBack},
      {Transitions::EASE_IN_ELASTIC, &Transitions::easeInElastic},
      {Transitions::EASE_OUT_ELASTIC, &Transitions::easeOutElastic},
      {Transitions::EASE_IN_OUT_ELASTIC, &Transitions::easeInOutElastic},
      {Transitions::EASE_OUT_IN_ELASTIC, &Transitions::easeOutInElastic},
      {Transitions::EASE_IN_BOUNCE, &Transitions::easeInBounce},
      {Transitions::EASE_OUT_BOUNCE, &Transitions::easeOutBounce},
      {Transitions::EASE_IN_OUT_BOUNCE, &Transitions::easeInOutBounce},
      {Transitions::EASE_OUT_IN_BOUNCE, &Transitions::easeOutInBounce},
  };
  return table;
}

}  // namespace

Transition Transitions::get(std::string_view name) {
  auto& table = registry();
  auto it = table.find(name);
  // Returned by value, so a caller keeps its curve even if the name is replaced later.
  return it == table.end() ? Transition() : it->second;
}

bool Transitions::has(std::string_view name) { return registry().find(name) != registry().end(); }

void Transitions::add(const std::string& name, Transition curve) { registry()[name] = std::move(curve); }

double Transitions::linear(double r) { return r; }
double Transitions::easeIn(double r) { return r * r * r; }
double Transitions::easeOut(double r) {
  double inv = r - 1.0;
  return inv * inv * inv + 1.0;
}
double Transitions::easeInOut(double r) { return combined(&easeIn, &easeOut, r); }
double Transitions::easeOutIn(double r) { return combined(&easeOut, &easeIn, r); }

double Transitions::easeInBack(double r) {
  const double s = BACK_OVERSHOOT;
  // Negative while r is below s / (s + 1), about 0.63: the curve first pulls back, to about -0.088
  // at 0.5.
  return r * r * ((s + 1.0) * r - s);
}
double Transitions::easeOutBack(double r) {
  const double s = BACK_OVERSHOOT;
  double inv = r - 1.0;
  return inv * inv * ((s + 1.0) * inv + s) + 1.0;
}
double Transitions::easeInOutBack(double r) { return combined(&easeInBack, &easeOutBack, r); }
double Transitions::easeOutInBack(double r) { return combined(&easeOutBack, &easeInBack, r); }

double Transitions::easeInElastic(double r) {
  // The formula misses 0 slightly at the start, giving about -0.0005, so the ends are returned as
  // they are.
  if (r == 0.0 || r == 1.0) return r;
  const double p = 0.3, s = p / 4.0;
  double inv = r - 1.0;
  return -1.0 * std::pow(2.0, 10.0 * inv) * std::sin((inv - s) * (2.0 * std::numbers::pi) / p);
}
double Transitions::easeOutElastic(double r) {
  if (r == 0.0 || r == 1.0) return r;
  // A shift of a quarter period puts the sine at -1 for r = 0, which cancels the 1.0 added below.
  const double p = 0.3, s = p / 4.0;
  return std::pow(2.0, -10.0 * r) * std::sin((r - s) * (2.0 * std::numbers::pi) / p) + 1.0;
}
double Transitions::easeInOutElastic(double r) { return combined(&easeInElastic, &easeOutElastic, r); }
double Transitions::easeOutInElastic(double r) { return combined(&easeOutElastic, &easeInElastic, r); }

double Transitions::easeInBounce(double r) { return 1.0 - easeOutBounce(1.0 - r); }
double Transitions::easeOutBounce(double r) {
  // Four parabolas with s = p * p, so the first reaches 1 at r = 1 / p. The later ones dip to
  // 0.75, 0.9375 and 0.984375, each starting and ending at 1.
  const double s = 7.5625, p = 2.75;
  if (r < 1.0 / p) return s * r * r;
  if (r < 2.0 / p) {
    r -= 1.5 / p;
    return s * r * r + 0.75;
  }
  if (r < 2.5 / p) {
    r -= 2.25 / p;
    return s * r * r + 0.9375;
  }
  r -= 2.625 / p;
  return s * r * r + 0.984375;
}
double Transitions::easeInOutBounce(double r) { return combined(&easeInBounce, &easeOutBounce, r); }
double Transitions::easeOutInBounce(double r) { return combined(&easeOutBounce, &easeInBounce, r); }

}  // namespace platform
