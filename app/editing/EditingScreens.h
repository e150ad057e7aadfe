#pragma once
// What this folder gives the application at start-up: the layout tags
// "Editor" (the film editor) and "TimelineEditorBar", and the makers of the
// editor's and the template path's top screens. install() runs before the main class registers its
// layout tags; a maker provided before (by a test) stays.

namespace kestrova::app {

class EditingScreens {
 public:
  EditingScreens() = delete;
  static void install();
};

}  // namespace kestrova::app
