#pragma once
// What the player screens read of the device and the status bar: the
// device's model (a tablet when the model name contains "iPad"), its system
// version, the way it is held, the status bar's orientation (the
// platform's interface orientation, which turns the window) and whether the
// status bar is hidden. Process-wide; the host sets the device's values,
// tests set them directly; reset() restores a portrait phone.

#include <string>

#include "platform/native/Orientation.h"
#include "platform/native/StatusBar.h"

namespace kestrova::shell {

using Orientation = platform::native::Orientation;

class DeviceState {
 public:
  DeviceState() = delete;

  static const std::string& model() { return model_; }
  static void setModel(std::string model) { model_ = std::move(model); }
  static bool isTablet() { return model_.find("iPad") != std::string::npos; }
  static double systemVersion() { return systemVersion_; }
  static void setSystemVersion(double version) { systemVersion_ = version; }

  static Orientation deviceOrientation() { return device_; }
  static void setDeviceOrientation(Orientation o) { device_ = o; }
  static Orientation statusBarOrientation() { return platform::native::StatusBar::orientation(); }
  static void setStatusBarOrientation(Orientation o) { platform::native::StatusBar::setOrientation(o); }
  static bool isLandscape(Orientation o) { return platform::native::isLandscape(o); }
  // Asks the device to take an orientation (held that way, the interface
  // follows it).
  static void forceOrientation(Orientation o) {
    setDeviceOrientation(o);
    setStatusBarOrientation(o);
  }

  static bool isStatusBarHidden() { return platform::native::StatusBar::isHidden(); }
  static void setStatusBarHidden(bool hidden) { platform::native::StatusBar::setHidden(hidden); }

  static void reset();

 private:
  static inline std::string model_ = "iPhone";
  static inline double systemVersion_ = 9.0;
  static inline Orientation device_ = Orientation::Portrait;
};

}  // namespace kestrova::shell
