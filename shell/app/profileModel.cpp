/*
 * Reads a JSON object into a record through ModelMapper, with an empty key table because no
 * property needs renaming. The table is static, so it is built once and outlives the mapper.
 */
#include "shell/app/profileModel.h"

#include "shell/app/ModelMapper.h"

namespace kestrova::shell {

std::shared_ptr<profileModel> profileModel::modelWithDictionary(const platform::Value& dictionary) {
  static const ModelMapper::KeyMapping none;
  ModelMapper m(dictionary, none);
  if (!m.isObject()) return nullptr;
  auto record = std::make_shared<profileModel>();
  record->ctime = m.text("ctime");
  record->storage_key = m.text("storage_key");
  record->storage_provider = m.text("storage_provider");
  record->user_id = m.text("user_id");
  record->weibo_id = m.text("weibo_id");
  return record;
}

}  // namespace kestrova::shell
