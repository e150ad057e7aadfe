/*
 * Clamps each channel before scaling, so 1.2 packs as 255 without spilling over; alpha is dropped.
 */
#include "platform/native/Color.h"

#include <cmath>

namespace platform::native {

uint32_t Color::rgbValue() const {
  auto channel = [](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return channel(red) << 16 | channel(green) << 8 | channel(blue);
}

}  // namespace platform::native
