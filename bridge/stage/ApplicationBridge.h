#pragma once
// Installs the extension wrappers as the application's way to the native
// side (app::NativeBridge). Called once at start-up, before the application
// first reaches the native side.

namespace kestrova::ane {

class ApplicationBridge {
 public:
  ApplicationBridge() = delete;
  static void install();
};

}  // namespace kestrova::ane
