/*
 * Clamps and stores the two levels; NaN is tested first because std::clamp would hand it back and
 * it would be stored.
 */
#include "shell/web/SystemVolume.h"

#include <algorithm>
#include <cmath>

namespace kestrova::shell {

void SystemVolume::setVolume(double volume) {
  if (!std::isnan(volume)) volume_ = std::clamp(volume, 0.0, 1.0);
}

void SystemVolume::setBrightness(double brightness) {
  if (!std::isnan(brightness)) brightness_ = std::clamp(brightness, 0.0, 1.0);
}

void SystemVolume::reset() {
  volume_ = 0.5;
  brightness_ = 0.5;
}

}  // namespace kestrova::shell
