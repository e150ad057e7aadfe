#pragma once
// Stage pixels to screen points, for native views laid over the stage: the
// factor is 0.5 on a screen at most 375 points wide and 1/3 on a wider one;
// a converted value is truncated toward zero to whole points.

#include <cstdint>

namespace kestrova::native {

class ANEUtil {
 public:
  ANEUtil() = delete;

  // The factor for a main screen `screenWidth` whole points wide.
  static double getDeviceSize(int32_t screenWidth);
  // stagePixels × factor + offsetPoints, truncated toward zero.
  static int32_t toPoints(double stagePixels, int32_t screenWidth, double offsetPoints = 0);
};

}  // namespace kestrova::native
