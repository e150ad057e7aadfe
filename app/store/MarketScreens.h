#pragma once
// What the store's controller and pickers give the application at start-up:
// the layout tags "MusicVBox", "ActionContentVBox" and "CameraContentVBox",
// MaterialMarketAction as the editor screen's store controller, and the
// store host to the template screen's controller (its character list).
// install() runs before the main class registers its layout tags.

namespace kestrova::app {

class MarketScreens {
 public:
  MarketScreens() = delete;
  static void install();
};

}  // namespace kestrova::app
