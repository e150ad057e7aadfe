/*
 * Holds the device description in one process-wide record that the getters and setters share
 * without locking. The record is created with its defaults on first access, and both reset() and
 * the ProcessWide hook replace it whole.
 */
#include "platform/runtime/Capabilities.h"

#include <utility>

#include "platform/core/ProcessWide.h"

namespace platform {

namespace {

struct Device {
  std::string os = Capabilities::DEFAULT_OS;
  int resolutionX = Capabilities::DEFAULT_SCREEN_RESOLUTION_X;
  int resolutionY = Capabilities::DEFAULT_SCREEN_RESOLUTION_Y;
  double dpi = Capabilities::DEFAULT_SCREEN_DPI;
  double pixelAspectRatio = Capabilities::DEFAULT_PIXEL_ASPECT_RATIO;
  bool debugger = false;
};

Device& device() {
  static Device d;
  // A static initialiser runs once, so the reset hook is registered on first access and not again.
  // The lambda needs no capture because d is static.
  static const bool registered = ProcessWide::registerReset("Capabilities", [] { d = Device(); });
  (void)registered;
  return d;
}

}  // namespace

const std::string& Capabilities::os() {
  // This refers to the shared text itself, so a later setOs() or reset() changes what the caller
  // sees.
  return device().os;
}
void Capabilities::setOs(std::string os) {
  device().os = std::move(os);
}

int Capabilities::screenResolutionX() {
  return device().resolutionX;
}
int Capabilities::screenResolutionY() {
  return device().resolutionY;
}
void Capabilities::setScreenResolution(int x, int y) {
  device().resolutionX = x;
  device().resolutionY = y;
}

double Capabilities::screenDPI() {
  return device().dpi;
}
void Capabilities::setScreenDPI(double dpi) {
  device().dpi = dpi;
}

double Capabilities::pixelAspectRatio() {
  return device().pixelAspectRatio;
}
void Capabilities::setPixelAspectRatio(double ratio) {
  device().pixelAspectRatio = ratio;
}

bool Capabilities::isDebugger() {
  return device().debugger;
}
void Capabilities::setDebugger(bool on) {
  device().debugger = on;
}

void Capabilities::reset() {
  device() = Device();
}

}  // namespace platform
