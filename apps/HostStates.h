#pragma once
// The states a scripted run waits on (`--wait-for NAME`) and a journey
// watches (`--report-states`): one plain table, name -> predicate over the
// host's parts as they are now. Names keep their order (the help lists them
// so); add a state by adding a row. Every predicate is cheap and read-only,
// safe to evaluate on every turn of the loop once start-up completed.

#include <functional>
#include <string>
#include <vector>

namespace kestrova::app {
class animoraMobile;
}
namespace platform::native {
class UIDriver;
}

namespace host {

class HostShell;
class HostScreens;

// What a predicate may look at; any part may be null.
struct HostParts {
  const kestrova::app::animoraMobile* app = nullptr;
  const HostShell* shell = nullptr;
  const HostScreens* screens = nullptr;
  const platform::native::UIDriver* driver = nullptr;
};

struct HostState {
  const char* name;
  std::function<bool(const HostParts&)> reached;
};

class HostStates {
 public:
  static const std::vector<HostState>& table();
  static std::vector<std::string> names();
  static bool known(const std::string& name);
  // False for an unknown name.
  static bool reached(const std::string& name, const HostParts& parts);
};

}  // namespace host
