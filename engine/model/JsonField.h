#pragma once
// Readers and writers of single JSON members shared by the records: nullable
// texts, the truthy-else-default number rule, integral tests and required
// containers.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

  // Appends one new record per element of an array (anything else adds
  // nothing), each filled by its reader; a null element throws.
  template <class T, class R>
  static void appendRecords(const platform::Value& list, std::vector<std::shared_ptr<T>>& into,
                            R& (T::*read)(const platform::Value&)) {
    if (!list.isArray()) return;
    for (size_t i = 0; i < list.length(); ++i) {
      auto record = std::make_shared<T>();
      ((*record).*read)(list.at(i));
      into.push_back(record);
    }
  }

  // A new array of each record's JSON form; a missing record throws.
  template <class T>
  static platform::Value writeRecords(const std::vector<std::shared_ptr<T>>& records, const char* what) {
    platform::Value list = platform::Value::array();
    for (const auto& r : records) {
      if (!r) throw NullReferenceError(what);
      list.push(r->toJSON());
    }
    return list;
  }
};

}  // namespace tarvine
