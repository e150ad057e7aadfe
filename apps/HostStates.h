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

// What a predicate may look at; any part may be null. States that follow
// an input ("step-inserted", "step-deleted", "step-moved", "edited")
// compare the open film with the marks the host took at the last tap, pan
// or request (-1: no film then). States of something that moves (pages
// leafed, a sheet sliding in, a list filling) hold only once it is at rest,
// so the next tap lands where it aims.
struct HostParts {
  const kestrova::app::animoraMobile* app = nullptr;
  const HostShell* shell = nullptr;
  const HostScreens* screens = nullptr;
  const platform::native::UIDriver* driver = nullptr;
  int stepsAtInput = -1;  // the open film's step count
  int editsAtInput = -1;  // its edit mark (openFilmEdits)
  int stepAtInput = -1;   // its open step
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

// The open film (editor or template screen): its step count, its edit mark
// (the edits made, one more while the open step is marked changed) and its
// open step; -1 when no film shows.
int openFilmSteps(const kestrova::app::animoraMobile& app);
int openFilmEdits(const kestrova::app::animoraMobile& app);
int openFilmStep(const kestrova::app::animoraMobile& app);

}  // namespace host
