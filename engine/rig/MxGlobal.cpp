#include "engine/rig/MxGlobal.h"

#include <limits>

#include "engine/model/ConfigInfo.h"
#include "platform/core/ProcessWide.h"

namespace tarvine {

double MxGlobal::sceneWidth = std::numeric_limits<double>::quiet_NaN();
double MxGlobal::sceneHeight = std::numeric_limits<double>::quiet_NaN();
double MxGlobal::sceneDepth = std::numeric_limits<double>::quiet_NaN();
double MxGlobal::fullFrameDelay = std::numeric_limits<double>::quiet_NaN();
double MxGlobal::frameDelay = std::numeric_limits<double>::quiet_NaN();

namespace {
// Back to unset, as before the first initialization.
[[maybe_unused]] const bool kRegistered = platform::ProcessWide::registerReset("MxGlobal", [] {
  MxGlobal::sceneWidth = MxGlobal::sceneHeight = MxGlobal::sceneDepth = std::numeric_limits<double>::quiet_NaN();
  MxGlobal::fullFrameDelay = MxGlobal::frameDelay = std::numeric_limits<double>::quiet_NaN();
});
}  // namespace

void MxGlobal::initialization() {
  auto config = ConfigInfo::instance();
  fullFrameDelay = 1 / config->fullFrameRate;
  frameDelay = 1 / config->frameRate;
  sceneWidth = config->imagePixel;
  sceneHeight = config->imagePixel;
  sceneDepth = 1;
}

}  // namespace tarvine
