/*
 * Converts between fractions of the scene units and stage pixels; the units are read from MxGlobal
 * at each call, so nothing is cached here.
 */
#include "engine/rig/StagePosition.h"

#include "engine/foundation/MathUtil.h"
#include "engine/rig/MxGlobal.h"

namespace tarvine {

double StagePosition::width() {
  return MxGlobal::sceneWidth;
}

double StagePosition::height() {
  return MxGlobal::sceneHeight;
}

double StagePosition::depth() {
  return MxGlobal::sceneDepth;
}

double StagePosition::toPixels(double factor, double unit) {
  return MathUtil::round(unit * factor, 10);
}

// With a unit of 960, 100 pixels give 0.1041, and toPixels turns that into 99.9.
double StagePosition::toFactor(double pixels, double unit) {
  return MathUtil::floor(pixels / unit, 10000);
}

MxPoint StagePosition::pixels() const {
  return MxPoint(toPixels(x_, MxGlobal::sceneWidth), toPixels(y_, MxGlobal::sceneHeight),
                 toPixels(z_, MxGlobal::sceneDepth));
}

}  // namespace tarvine
