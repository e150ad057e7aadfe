#pragma once
// Readers and writers of single JSON members shared by the records: nullable
// texts, the truthy-else-default number rule, integral tests and required
// containers. Whole records are read and written by their field tables
// (RecordTable).

#include <optional>
#include <string>
#include <string_view>

#include "engine/model/NullReferenceError.h"
#include "platform/core/Value.h"

namespace tarvine {

using Text = std::optional<std::string>;

class JsonField {
 public:
  // A missing or null value gives no text; any other value its text form
  // (a number its decimal text).
  static Text text(const platform::Value& v);
  // The value as a text only when it is one, else no text.
  static Text stringOnly(const platform::Value& v);
  // The value as a number when it is truthy (present, not 0, not null, not
  // empty), else the fallback.
  static double truthyOr(const platform::Value& v, double fallback);
  // A finite number without fraction.
  static bool isIntegral(const platform::Value& v);
  // The text as a value: null when there is none.
  static platform::Value toValue(const Text& s);
  // obj must be an object (anything but null/undefined); throws NullReferenceError otherwise.
  static const platform::Value& require(const platform::Value& obj, std::string_view what);
  // obj[key] must be an array; throws NullReferenceError otherwise.
  static platform::Value requireArray(const platform::Value& obj, std::string_view key);
  // Appends the elements of from to the array to.
  static void appendAll(platform::Value& to, const platform::Value& from);
};

}  // namespace tarvine
