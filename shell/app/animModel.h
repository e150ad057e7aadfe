#pragma once
// The shared film of a share record: its id (member "id"), the thumbnail's
// URL and its page URL. Filled from a JSON object by modelWithDictionary;
// absent members stay absent.

#include <memory>
#include <optional>
#include <string>

#include "platform/core/Value.h"
#include "shell/app/ModelMapper.h"

namespace kestrova::shell {

class animModel {
 public:
  std::optional<std::string> MyId;
  std::optional<std::string> thumb;
  std::optional<std::string> url;

  static const ModelMapper::KeyMapping& modelCustomPropertyMapper();
  // A record of the object's members; none when it is no JSON object.
  static std::shared_ptr<animModel> modelWithDictionary(const platform::Value& dictionary);
};

}  // namespace kestrova::shell
