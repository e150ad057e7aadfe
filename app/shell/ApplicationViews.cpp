/*
 * Maps layout tags to view makers for the whole process. provide fills the map, and registerAll
 * later hands its makers to UITemplate. Until registerAll runs nothing reaches the layout builder,
 * so a maker provided afterwards needs another registerAll call.
 */
#include "app/shell/ApplicationViews.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "platform/core/ProcessWide.h"

namespace kestrova::app {

namespace {
std::map<std::string, tarvine::UITemplate::ViewFactory>& makers() {
  static std::map<std::string, tarvine::UITemplate::ViewFactory> all;
  // The makers provided go with a reset of the process-wide state.
  static const bool registered = platform::ProcessWide::registerReset("ApplicationViews", [] { all.clear(); });
  (void)registered;
  return all;
}
}  // namespace

const std::vector<std::string>& ApplicationViews::tags() {
  static const std::vector<std::string> list = {"Player",           "Editor",           "RecordPanel",
                                                "DubPanel",         "TimelineEditorBar", "VBox",
                                                "ThemeVBox",        "ThemeContentVBox", "MusicVBox",
                                                "ActionContentVBox", "CameraContentVBox"};
  return list;
}

void ApplicationViews::provide(const std::string& tag, tarvine::UITemplate::ViewFactory maker) {
  // The match is exact and case-sensitive. A misspelt tag throws here, because registerAll walks
  // tags() and would never look it up.
  if (std::find(tags().begin(), tags().end(), tag) == tags().end())
    throw std::invalid_argument("not an application view tag: " + tag);
  // A second provide for the same tag replaces the earlier maker.
  makers()[tag] = std::move(maker);
}

std::vector<std::string> ApplicationViews::registerAll() {
  std::vector<std::string> missing;
  for (const std::string& tag : tags()) {
    auto it = makers().find(tag);
    // An entry holding an empty function counts as missing, just like no entry.
    if (it != makers().end() && it->second)
      tarvine::UITemplate::registerView(tag, it->second);
    else
      missing.push_back(tag);
  }
  return missing;
}

}  // namespace kestrova::app
