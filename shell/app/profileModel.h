#pragma once
// The storage record of a shared film's video, carried in a share record.
// Every property takes the member of its own name; absent ones stay absent.

#include <memory>
#include <optional>
#include <string>

#include "platform/core/Value.h"

namespace kestrova::shell {

class profileModel {
 public:
  std::optional<std::string> ctime;
  std::optional<std::string> storage_key;
  std::optional<std::string> storage_provider;
  std::optional<std::string> user_id;
  std::optional<std::string> weibo_id;

  // A record of the object's members; none when it is no JSON object.
  static std::shared_ptr<profileModel> modelWithDictionary(const platform::Value& dictionary);
};

}  // namespace kestrova::shell
