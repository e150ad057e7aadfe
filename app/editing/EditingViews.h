#pragma once
// Hands the application's view tags built by the editing controllers to the
// layout registry (ApplicationViews), before the stage registers its tags.

namespace kestrova::app {

class EditingViews {
 public:
  EditingViews() = delete;

  static void provide();
};

}  // namespace kestrova::app
