#pragma once
// Test helpers: a statement as one line of text for table comparisons.

#include <string>

#include "engine/player/PlayScriptItem.h"
#include "platform/core/Value.h"

namespace tarvine::test {

// "delay|variable|object|fun|property|arguments as JSON", null names as "~".
inline std::string describe(const PlayScriptItem& item) {
  auto name = [](const std::optional<std::string>& s) { return s ? *s : std::string("~"); };
  return platform::Value::numberToString(item.delay) + "|" + name(item.variable) + "|" + name(item.object) +
         "|" + name(item.fun) + "|" + name(item.property) + "|" + item.arg().toJson();
}

}  // namespace tarvine::test
