#pragma once
// Fills plain records from decoded JSON objects: each text property takes
// the member of the same name, or of the name its class's key-mapping table
// gives. A text member is taken as it is, a number as its shortest text
// (ids come as either), a boolean as "1" or "0"; an absent, null or
// container member leaves the property absent.

#include <map>
#include <optional>
#include <string>

#include "platform/core/Value.h"

namespace kestrova::shell {

class ModelMapper {
 public:
  using KeyMapping = std::map<std::string, std::string>;  // property name -> reply member

  ModelMapper(const platform::Value& dictionary, const KeyMapping& mapping) : dict_(dictionary), mapping_(mapping) {}

  // Whether the dictionary is a JSON object at all.
  bool isObject() const { return dict_.isMap(); }
  std::optional<std::string> text(const std::string& property) const;
  // The nested object under the property's member (undefined when it is no object).
  platform::Value object(const std::string& property) const;

 private:
  std::string memberFor(const std::string& property) const;

  platform::Value dict_;
  const KeyMapping& mapping_;
};

}  // namespace kestrova::shell
