/*
 * Holds the engine's shared units as static values, unset until initialization() copies them from
 * the configuration. Code that depends on them asks hasUnits() or lets requireUnits() throw.
 */
#include "engine/rig/MxGlobal.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/model/ConfigInfo.h"
#include "platform/core/ProcessWide.h"

namespace tarvine {

namespace {
// NaN marks a unit as unset because arithmetic with it stays NaN, whereas a 0 would pass for a
// real value.
constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();
}  // namespace

double MxGlobal::sceneWidth = kUnset;
double MxGlobal::sceneHeight = kUnset;
double MxGlobal::sceneDepth = kUnset;
double MxGlobal::fullFrameDelay = kUnset;
double MxGlobal::frameDelay = kUnset;

namespace {
// Back to unset, as before the first initialization.
[[maybe_unused]] const bool kRegistered = platform::ProcessWide::registerReset("MxGlobal", [] { MxGlobal::reset(); });
}  // namespace

void MxGlobal::initialization() {
  auto config = ConfigInfo::instance();
  fullFrameDelay = 1 / config->fullFrameRate;
  frameDelay = 1 / config->frameRate;
  sceneWidth = config->imagePixel;
  sceneHeight = config->imagePixel;
  sceneDepth = 1;
}

bool MxGlobal::hasUnits() {
  // isfinite turns down infinity as well as NaN, and a single bad unit is enough to make the
  // answer false.
  return std::isfinite(sceneWidth) && std::isfinite(sceneHeight) && std::isfinite(sceneDepth) &&
         std::isfinite(fullFrameDelay) && std::isfinite(frameDelay);
}

void MxGlobal::requireUnits() {
  if (hasUnits()) return;
  throw std::logic_error(
      "the scene units are not set: MxGlobal.initialization() must read the configuration before a film or "
      "scene is built");
}

void MxGlobal::reset() {
  sceneWidth = sceneHeight = sceneDepth = fullFrameDelay = frameDelay = kUnset;
}

}  // namespace tarvine
