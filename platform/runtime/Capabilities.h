#pragma once
// What the stage side knows about the device it runs on: the operating-system
// text, the screen's resolution, DPI and pixel aspect ratio, and whether this
// is a debugger build. The defaults describe the phone the application was
// made for; settings and tests may change every value, and reset() restores
// the defaults.

#include <string>

namespace platform {

class Capabilities {
 public:
  static constexpr const char* DEFAULT_OS = "iPhone OS 9.1 iPhone7,2";
  static constexpr int DEFAULT_SCREEN_RESOLUTION_X = 750;
  static constexpr int DEFAULT_SCREEN_RESOLUTION_Y = 1334;
  static constexpr double DEFAULT_SCREEN_DPI = 326;
  static constexpr double DEFAULT_PIXEL_ASPECT_RATIO = 1;

  Capabilities() = delete;

  static const std::string& os();
  static void setOs(std::string os);

  static int screenResolutionX();
  static int screenResolutionY();
  static void setScreenResolution(int x, int y);

  static double screenDPI();
  static void setScreenDPI(double dpi);

  static double pixelAspectRatio();
  static void setPixelAspectRatio(double ratio);

  // Debug log lines are written only when this is on (off by default).
  static bool isDebugger();
  static void setDebugger(bool on);

  // Every value back to its default.
  static void reset();
};

}  // namespace platform
