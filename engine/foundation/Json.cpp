/*
 * Passes JSON work to platform::Value, turning an undefined parse result into null for callers.
 */
#include "engine/foundation/Json.h"

namespace tarvine {

platform::Value Json::decode(std::string_view data) {
  platform::Value v = platform::Value::fromJson(data);
  return v.isUndefined() ? platform::Value(nullptr) : v;
}

std::string Json::encode(const platform::Value& data) {
  return data.toJson();
}

}  // namespace tarvine
