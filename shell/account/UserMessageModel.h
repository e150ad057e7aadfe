#pragma once
// A user record filled by key: "id" lands in MyId, "tokenId" and
// "nickname" in their namesakes (texts, numbers as their text); any other
// key is ignored.

#include <optional>
#include <string>

#include "platform/core/Value.h"

namespace kestrova::shell {

class UserMessageModel {
 public:
  std::optional<std::string> tokenId;
  std::optional<std::string> MyId;
  std::optional<std::string> nickname;

  void setValue(const platform::Value& value, const std::string& key);
  void setValuesForKeysWithDictionary(const platform::Value& dict);
};

}  // namespace kestrova::shell
