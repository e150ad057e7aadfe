/*
 * Keeps one process-wide map of named values: loading replaces it whole, setting changes one key,
 * and reading can fall back to a default. The map is built on first use, together with a reset
 * hook that swaps in an empty one.
 */
#include "engine/foundation/Properties.h"

#include "platform/core/ProcessWide.h"

namespace tarvine {

namespace {

platform::ValueMap& store() {
  static platform::ValueMap properties;
  static const bool registered =
      platform::ProcessWide::registerReset("Properties", [] { properties = platform::ValueMap(); });
  (void)registered;
  return properties;
}

}  // namespace

void Properties::loadProperties(const platform::Value& data) {
  // Filled apart and moved in last, so a throw while data is read leaves the old store as it was.
  platform::ValueMap fresh;
  if (!data.isNullish()) {
    for (const std::string& key : data.keys()) fresh.set(key, data.get(key));
  }
  store() = std::move(fresh);
}

platform::Value Properties::getValue(std::string_view name, const platform::Value& defaultValue) {
  const platform::Value* found = store().find(name);
  if (found && !found->isUndefined()) return *found;
  return defaultValue;
}

void Properties::setValue(std::string_view name, const platform::Value& value) {
  store().set(name, value);
}

}  // namespace tarvine
