/*
 * Scales stage lengths to whole points for native views.
 */
#include "bridge/native/ANEUtil.h"

#include <cmath>

namespace kestrova::native {

double ANEUtil::getDeviceSize(int32_t screenWidth) { return screenWidth <= 375 ? 0.5 : 1.0 / 3.0; }

int32_t ANEUtil::toPoints(double stagePixels, int32_t screenWidth, double offsetPoints) {
  // 101 pixels at width 375 with offset 20: 50.5 + 20 = 70.5, giving 70.
  return static_cast<int32_t>(std::trunc(stagePixels * getDeviceSize(screenWidth) + offsetPoints));
}

}  // namespace kestrova::native
