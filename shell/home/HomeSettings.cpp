/*
 * Keeps one settings object, made on first use, and registers a reset that empties both addresses.
 */
#include "shell/home/HomeSettings.h"

#include "platform/core/ProcessWide.h"

namespace kestrova::shell {

HomeSettings& HomeSettings::shared() {
  static HomeSettings settings;
  static const bool registered = platform::ProcessWide::registerReset("HomeSettings", [] { settings = {}; });
  (void)registered;
  return settings;
}

}  // namespace kestrova::shell
