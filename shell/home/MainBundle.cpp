/*
 * Looks values up in one process-wide map that starts with the built version, the text
 * KSVChooseRoot compares at start-up.
 */
#include "shell/home/MainBundle.h"

#include <map>

#include "platform/core/ProcessWide.h"

namespace kestrova::shell {

namespace {
std::map<std::string, std::string> builtValues() { return {{MainBundle::kBundleVersionKey, MainBundle::kBuiltVersion}}; }

std::map<std::string, std::string>& values() {
  static std::map<std::string, std::string> v = builtValues();
  static const bool registered = platform::ProcessWide::registerReset("MainBundle", [] { v = builtValues(); });
  (void)registered;
  return v;
}
}  // namespace

std::optional<std::string> MainBundle::objectForInfoDictionaryKey(const std::string& key) {
  auto& v = values();
  auto it = v.find(key);
  if (it == v.end()) return std::nullopt;
  return it->second;
}

// Replaces the value under key or adds a new one; it lasts until a reset assigns the built values
// again.
void MainBundle::setInfoValue(const std::string& key, const std::string& value) { values()[key] = value; }

}  // namespace kestrova::shell
