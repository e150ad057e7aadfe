/*
 * Looks up properties in a decoded object, translating each name through the mapping first. The
 * mapping is held by reference, so the table must outlive the mapper.
 */
#include "shell/app/ModelMapper.h"

namespace kestrova::shell {

std::string ModelMapper::memberFor(const std::string& property) const {
  auto it = mapping_.find(property);
  return it == mapping_.end() ? property : it->second;
}

std::optional<std::string> ModelMapper::text(const std::string& property) const {
  // A dictionary that is not an object makes every property absent instead of failing.
  if (!dict_.isMap()) return std::nullopt;
  platform::Value v = dict_.get(memberFor(property));
  if (v.isString()) return v.str();
  if (v.isNumber()) return platform::Value::numberToString(v.toNumber());
  if (v.isBool()) return std::string(v.truthy() ? "1" : "0");
  return std::nullopt;
}

platform::Value ModelMapper::object(const std::string& property) const {
  if (!dict_.isMap()) return platform::Value();
  platform::Value v = dict_.get(memberFor(property));
  // Arrays and scalars are dropped here, so a caller gets either a map or undefined.
  return v.isMap() ? v : platform::Value();
}

}  // namespace kestrova::shell
