/*
 * Fills a share record and the two records nested in it from one JSON object.
 */
#include "shell/app/shareModel.h"

namespace kestrova::shell {

const ModelMapper::KeyMapping& shareModel::modelCustomPropertyMapper() {
  static const ModelMapper::KeyMapping mapping = {{"MyDescription", "description"}};
  return mapping;
}

std::shared_ptr<shareModel> shareModel::modelWithDictionary(const platform::Value& dictionary) {
  ModelMapper m(dictionary, modelCustomPropertyMapper());
  auto record = std::make_shared<shareModel>();
  // A nested record is null when its member is missing or no object, so callers have to test it.
  // The share record itself has no such check and is made for any input.
  record->anim = animModel::modelWithDictionary(m.object("anim"));
  record->profile = profileModel::modelWithDictionary(m.object("profile"));
  record->author = m.text("author");
  record->MyDescription = m.text("MyDescription");
  record->share_url = m.text("share_url");
  record->user_id = m.text("user_id");
  return record;
}

}  // namespace kestrova::shell
