#pragma once
// The engine's one entry to JSON text.

#include <string>
#include <string_view>

#include "platform/core/Value.h"

namespace tarvine {

class Json {
 public:
  // Throws platform::JsonError on text that is not JSON; "null" gives null.
  static platform::Value decode(std::string_view data);
  // Compact text; throws platform::JsonError on numbers that are not finite.
  static std::string encode(const platform::Value& data);
};

}  // namespace tarvine
