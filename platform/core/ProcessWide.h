#pragma once
// The registry of the process's shared instances: the main run loop, the
// device description, the engine's and the application's singletons. Each
// registers, when it is first made, how it is put back to its fresh state;
// resetAll puts every registered one back, the latest registered first (an
// instance made on top of another is reset before it). Tests reset the
// process between them through it (platform/core/tests/TestWorld.h), so no
// test sees what another left behind. Registering a name again keeps the
// first registration. Main thread only.

#include <functional>
#include <string>
#include <vector>

namespace platform {

class ProcessWide {
 public:
  using Reset = std::function<void()>;

  // Answers true, so that `static const bool registered = registerReset(...)`
  // registers once where an instance is first made.
  static bool registerReset(const std::string& name, Reset reset);
  static void resetAll();
  // The registered names, in registration order.
  static std::vector<std::string> names();
};

}  // namespace platform
