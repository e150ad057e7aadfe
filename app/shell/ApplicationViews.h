#pragma once
// The application's layout element tags, in the order the main class
// registers them with the layout builder: "Player", "Editor", "RecordPanel",
// "DubPanel", "TimelineEditorBar", "VBox", "ThemeVBox", "ThemeContentVBox",
// "MusicVBox", "ActionContentVBox", "CameraContentVBox". The folder that
// owns each view provides its maker; registerAll registers the provided
// ones in that order.

#include <string>
#include <vector>

#include "engine/layout/UITemplate.h"

namespace kestrova::app {

class ApplicationViews {
 public:
  ApplicationViews() = delete;

  static const std::vector<std::string>& tags();
  // A tag outside the list is refused (std::invalid_argument).
  static void provide(const std::string& tag, tarvine::UITemplate::ViewFactory maker);
  // Registers the provided tags in list order; returns the tags nobody provided.
  static std::vector<std::string> registerAll();
};

}  // namespace kestrova::app
