#pragma once
// Diagnostics of the recognizers, in the manner of a gesture arena's: the
// tap, tap-and-hold, pan and pinch recognizers report each check and update
// they run, with the phases of the touches they looked at, the tap's answer
// at the end of its check and the tap-and-hold's drag-area test. An observer
// installed here (tests, a debugging host) sees every step as a record; in
// debugger builds (platform::Capabilities::isDebugger) each step is also
// written to the trace output as its diagnostic line. With neither, a
// recognizer builds nothing.

#include <functional>
#include <string>
#include <vector>

#include "platform/scene/Touch.h"

namespace vornGesture {

class GestureRecognizerPlugin;

class GestureProbe {
 public:
  enum class Kind { Check, Update, CheckEnd, InsideDragArea, OutsideDragArea };
  struct Step {
    const GestureRecognizerPlugin* recognizer = nullptr;
    std::string gestureType;  // the recognizer's type ("tap", "pan", ...)
    Kind kind = Kind::Check;
    std::vector<platform::TouchPhase> phases;  // of the touches looked at
    bool answer = false;                       // CheckEnd: what the check answered
    bool failed = false;                       // CheckEnd: the recognizer's failed flag
    std::string line;                          // the diagnostic trace line
  };
  using Observer = std::function<void(const Step&)>;

  // Installs an observer (an empty one removes it); returns the previous one.
  static Observer install(Observer observer);
  // Whether a step would go anywhere (an observer, or a debugger build).
  static bool watching();
  static void report(const Step& step);
};

}  // namespace vornGesture
