#pragma once
// A colour of the phone UI: red, green, blue and alpha, each 0..1
// (unpremultiplied). Made from 0..255 channels as the screens write them.

#include <algorithm>
#include <cstdint>

namespace platform::native {

struct Color {
  double red = 0, green = 0, blue = 0, alpha = 0;
  bool operator==(const Color&) const = default;

  static Color rgb(int r, int g, int b, double a = 1) { return {r / 255.0, g / 255.0, b / 255.0, a}; }
  static Color clear() { return {}; }
  static Color black() { return {0, 0, 0, 1}; }
  static Color white() { return {1, 1, 1, 1}; }
  static Color redColor() { return {1, 0, 0, 1}; }
  static Color gray() { return {0.5, 0.5, 0.5, 1}; }
  static Color lightGray() { return {2 / 3.0, 2 / 3.0, 2 / 3.0, 1}; }
  bool isClear() const { return alpha <= 0; }
  // 0xRRGGBB, each channel rounded.
  uint32_t rgbValue() const;
};

}  // namespace platform::native
