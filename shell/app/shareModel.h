#pragma once
// The share of one film, as the share API's "result" object describes it:
// the author, the description (member "description"), the share page, the
// author's id, the film (anim) and its video's storage record (profile).
// modelWithDictionary fills it; a "result" that is no object gives a record
// with every property absent, and absent members stay absent.

#include <memory>
#include <optional>
#include <string>

#include "platform/core/Value.h"
#include "shell/app/ModelMapper.h"
#include "shell/app/animModel.h"
#include "shell/app/profileModel.h"

namespace kestrova::shell {

class shareModel {
 public:
  std::shared_ptr<animModel> anim;
  std::shared_ptr<profileModel> profile;
  std::optional<std::string> author;
  std::optional<std::string> MyDescription;
  std::optional<std::string> share_url;
  std::optional<std::string> user_id;

  static const ModelMapper::KeyMapping& modelCustomPropertyMapper();
  static std::shared_ptr<shareModel> modelWithDictionary(const platform::Value& dictionary);
};

}  // namespace kestrova::shell
