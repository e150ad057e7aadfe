#pragma once
// The application's launch as a list of hooks. Libraries add their hooks
// before the launch (add); launch() runs them in the order added, each
// taking the launch on to the next (the "next" it is given), the last one's
// next being the application's own launch; launch() answers what the first
// hook answers (the application's own answer when none was added). A hook
// that does not call next ends the launch there. reset() forgets them (tests).

#include <functional>
#include <string>
#include <vector>

namespace platform::native {

class LaunchHooks {
 public:
  using Launch = std::function<bool()>;
  using Hook = std::function<bool(const Launch& next)>;

  static void add(const std::string& name, Hook hook);
  static bool launch(const Launch& own);
  static std::vector<std::string> names();
  static void reset();
};

}  // namespace platform::native
