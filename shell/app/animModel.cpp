/*
 * Fills a record from a JSON object through ModelMapper, whose key table is needed for one
 * property only, MyId, because its JSON member has another name.
 */
#include "shell/app/animModel.h"

namespace kestrova::shell {

const ModelMapper::KeyMapping& animModel::modelCustomPropertyMapper() {
  static const ModelMapper::KeyMapping mapping = {{"MyId", "id"}};
  return mapping;
}

std::shared_ptr<animModel> animModel::modelWithDictionary(const platform::Value& dictionary) {
  ModelMapper m(dictionary, modelCustomPropertyMapper());
  if (!m.isObject()) return nullptr;
  auto record = std::make_shared<animModel>();
  record->MyId = m.text("MyId");
  record->thumb = m.text("thumb");
  record->url = m.text("url");
  return record;
}

}  // namespace kestrova::shell
