/*
 * Converts and checks single JSON values for the record classes.
 */
#include "engine/model/JsonField.h"

#include <cmath>

#include "engine/model/NullReferenceError.h"

namespace tarvine {

using platform::Value;

Text JsonField::text(const Value& v) {
  if (v.isNullish()) return std::nullopt;
  return v.toString();
}

// Unlike text(), this does not convert: the number 12 gives no text here but "12" there.
Text JsonField::stringOnly(const Value& v) {
  if (!v.isString()) return std::nullopt;
  return v.str();
}

double JsonField::truthyOr(const Value& v, double fallback) { return v.truthy() ? v.toNumber() : fallback; }

bool JsonField::isIntegral(const Value& v) {
  if (!v.isNumber()) return false;
  double d = v.toNumber();
  // The finite test is needed because infinity equals its own floor; 3.0 passes and 3.5 does not.
  return std::isfinite(d) && std::floor(d) == d;
}

Value JsonField::toValue(const Text& s) { return s ? Value(*s) : Value(nullptr); }

// Returns the reference it was given, so the result lives no longer than obj.
const Value& JsonField::require(const Value& obj, std::string_view what) {
  if (obj.isNullish()) throw NullReferenceError(std::string(what));
  return obj;
}

Value JsonField::requireArray(const Value& obj, std::string_view key) {
  Value v = require(obj, key).get(key);
  if (!v.isArray()) throw NullReferenceError("\"" + std::string(key) + "\" is not a list");
  return v;
}

void JsonField::appendAll(Value& to, const Value& from) {
  // The length is read again on each turn, so from must not be the array being appended to.
  for (size_t i = 0; i < from.length(); ++i) to.push(from.at(i));
}

}  // namespace tarvine
