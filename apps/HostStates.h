#pragma once
// The states a scripted host run waits on (`--wait-for NAME`): one table,
// each row a name, what it means (for the help) and the test that tells
// whether the running program is in that state now. Tests read only what
// they are handed in HostView; the host fills it each time it asks.
//
// States that follow an input ("step-inserted", "step-deleted", "edited") compare the
// film with the marks the host took when the last tap, pan or request was
// given. States of something that moves (pages leafed, a sheet sliding in)
// hold only once it is at rest, so the next tap lands where it aims.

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

// What a state's test may look at.
struct HostView {
  const kestrova::app::animoraMobile& app;
  const HostShell& shell;
  const HostScreens& screens;
  const platform::native::UIDriver* driver;  // null before the screens are up
  int stepsAtInput;                          // the open film's step count at the last input; -1: no film
  int editsAtInput;                          // the open film's edit count at the last input; -1: no film
  int stepAtInput;                           // the open film's open step at the last input; -1: no film
};

struct HostState {
  const char* name;
  const char* meaning;
  bool (*reached)(const HostView& view);
};

// Every state, in the order the help lists them.
const std::vector<HostState>& hostStates();
// The row named name, or null.
const HostState* findHostState(const std::string& name);
// The open film's step count and its edit mark (the edits made, one more
// while the open step is marked changed), -1 when no film shows.
int openFilmSteps(const kestrova::app::animoraMobile& app);
int openFilmEdits(const kestrova::app::animoraMobile& app);
// The open film's open step, -1 when no film shows.
int openFilmStep(const kestrova::app::animoraMobile& app);

}  // namespace host
