#pragma once
// Makers of the top screens that live in folders above this one (the
// editor's and the template's screens are built with the editing and store
// controllers): each folder provides its maker at start-up, and the screen
// root asks here. A kind nobody provided makes nothing.

#include <functional>

#include "app/shell/TopScreen.h"

namespace kestrova::app {

class TopScreens {
 public:
  enum class Kind { Editor, Template, Player, Export };
  using Maker = std::function<TopScreenRef()>;

  TopScreens() = delete;

  static void provide(Kind kind, Maker maker);
  // A new screen of that kind, or null when none can be made.
  static TopScreenRef make(Kind kind);
  static bool provided(Kind kind);
};

}  // namespace kestrova::app
