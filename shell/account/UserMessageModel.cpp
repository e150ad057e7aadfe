/*
 * Copies known keys of a dictionary into the record, one setValue call per entry.
 */
#include "shell/account/UserMessageModel.h"

namespace kestrova::shell {

void UserMessageModel::setValue(const platform::Value& value, const std::string& key) {
  // Stays absent for a value that is neither text nor number, so a known key holding null clears
  // what was there before.
  std::optional<std::string> text;
  if (value.isString()) text = value.str();
  else if (value.isNumber()) text = platform::Value::numberToString(value.toNumber());
  if (key == "id") MyId = text;
  else if (key == "tokenId") tokenId = text;
  else if (key == "nickname") nickname = text;
}

void UserMessageModel::setValuesForKeysWithDictionary(const platform::Value& dict) {
  if (const auto* members = dict.members()) {
    for (const auto& [k, v] : members->entries()) setValue(v, k);
  }
}

}  // namespace kestrova::shell
