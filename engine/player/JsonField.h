#pragma once
// Conversions between record fields and the values of parsed JSON objects.

#include <optional>
#include <stdexcept>
#include <string>

#include "platform/core/Value.h"

namespace tarvine {

class JsonField {
 public:
  // A text field: null when absent or null, else the value's text.
  static std::optional<std::string> text(const platform::Value& v) {
    if (v.isNullish()) return std::nullopt;
    return v.toString();
  }
  static platform::Value value(const std::optional<std::string>& s) {
    return s ? platform::Value(*s) : platform::Value(nullptr);
  }
  // The object a record is filled from must exist.
  static void require(const platform::Value& o, const char* record) {
    if (o.isNullish())
      throw std::invalid_argument(std::string(record) + ".copyJSON: cannot read fields of " + o.toString());
  }
};

}  // namespace tarvine
