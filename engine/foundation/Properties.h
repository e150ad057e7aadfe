#pragma once
// The process-wide key/value store filled from the configuration at start-up.

#include <string_view>

#include "platform/core/Value.h"

namespace tarvine {

class Properties {
 public:
  // Replaces the store by the top-level keys of data (values shared, not
  // copied); null or undefined data leaves it empty.
  static void loadProperties(const platform::Value& data);
  // The stored value, or defaultValue when the key is missing or undefined.
  // A key stored as null reads null.
  static platform::Value getValue(std::string_view name,
                                  const platform::Value& defaultValue = platform::Value());
  static void setValue(std::string_view name, const platform::Value& value);
};

}  // namespace tarvine
