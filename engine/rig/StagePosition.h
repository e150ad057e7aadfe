#pragma once
// A position as script statements give it: fractions of the scene units
// (MxGlobal::sceneWidth, sceneHeight, sceneDepth). pixels() is the stage
// position it stands for, each axis rounded to the nearest tenth of a pixel
// (the scene's places, the camera's moves and the walks' targets).
// toFactor() is the way back that records keep: a pixel position as a
// fraction of its unit, cut (floored) to four decimals.

#include "engine/foundation/MxPoint.h"

namespace tarvine {

class StagePosition {
 public:
  constexpr StagePosition(double x, double y, double z) : x_(x), y_(y), z_(z) {}

  // The scene's units in pixels: its width, height and depth.
  static double width();
  static double height();
  static double depth();
  // One factor of one unit in pixels, rounded to tenths.
  static double toPixels(double factor, double unit);
  // Pixels as a factor of one unit, floored to four decimals.
  static double toFactor(double pixels, double unit);
  MxPoint pixels() const;

 private:
  double x_;
  double y_;
  double z_;
};

}  // namespace tarvine
