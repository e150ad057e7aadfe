#include "engine/rig/StagePosition.h"

#include "engine/foundation/MathUtil.h"
#include "engine/rig/MxGlobal.h"

namespace tarvine {

double StagePosition::toPixels(double factor, double unit) {
  return MathUtil::round(unit * factor, 10);
}

MxPoint StagePosition::pixels() const {
  return MxPoint(toPixels(x_, MxGlobal::sceneWidth), toPixels(y_, MxGlobal::sceneHeight),
                 toPixels(z_, MxGlobal::sceneDepth));
}

}  // namespace tarvine
