#pragma once
// What the player screens read of the device and the status bar: the
// device's model (a tablet when the model name contains "iPad"), its system
// version, the way it is held, the status bar's orientation and whether the
// status bar is hidden. Process-wide; the host sets the device's values,
// tests set them directly; reset() restores a portrait phone.

#include <string>

#include "platform/native/StatusBar.h"

namespace kestrova::shell {

// The platform's orientation numbers: 1 portrait, 2 upside down, 3
// landscape right, 4 landscape left (0 unknown, 5 and 6 face up and down).
enum class Orientation { Unknown = 0, Portrait = 1, PortraitUpsideDown = 2, LandscapeRight = 3, LandscapeLeft = 4,
                         FaceUp = 5, FaceDown = 6 };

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
  static Orientation statusBarOrientation() { return statusBar_; }
  static void setStatusBarOrientation(Orientation o) { statusBar_ = o; }
  static bool isLandscape(Orientation o) { return o == Orientation::LandscapeRight || o == Orientation::LandscapeLeft; }

  static bool isStatusBarHidden() { return platform::native::StatusBar::isHidden(); }
  static void setStatusBarHidden(bool hidden) { platform::native::StatusBar::setHidden(hidden); }

  static void reset();

 private:
  static inline std::string model_ = "iPhone";
  static inline double systemVersion_ = 9.0;
  static inline Orientation device_ = Orientation::Portrait;
  static inline Orientation statusBar_ = Orientation::Portrait;
};

}  // namespace kestrova::shell
