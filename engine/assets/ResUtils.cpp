/*
 * Builds the file names and URLs of a material's audio and checks the ids that go into them.
 */
#include "engine/assets/ResUtils.h"

#include "engine/assets/AssetManager.h"
#include "engine/model/ConfigInfo.h"
#include "engine/model/MergeFileItem.h"

namespace tarvine {

// Accepts ASCII letters and digits up to ID_LENGTH, so an id cannot add a slash or dot to a path:
// "a1B" passes, "a/b" does not.
bool ResUtils::isMaterialId(std::string_view id) {
  if (id.empty() || id.size() > MergeFileItem::ID_LENGTH) return false;
  for (char c : id) {
    bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!ok) return false;
  }
  return true;
}

std::string ResUtils::materialBase(const std::string& id) {
  return AssetManager::convertIdToUrl(id, ConfigInfo::instance()->loadMaterialUrl.value_or(""));
}

// "line" and "0600" give "line_0600.mp3".
std::string ResUtils::getDubFullName(const std::string& name, const std::string& rate) {
  return name + "_" + rate + ".mp3";
}

std::string ResUtils::getBgMusicUrl(const std::string& id, const std::string& rate) {
  (void)rate;  // the music folder is always the medium rate
  // A malformed id gives an empty string instead of a URL.
  if (!isMaterialId(id)) return {};
  return materialBase(id) + FLAG_BG_MUSIC + "/0600.mp3";
}

std::string ResUtils::getDubUrl(const std::string& scriptId, const std::string& id, const std::string& rate) {
  (void)rate;  // the voice-over folder is always the medium rate
  // Both ids are checked, as one selects the folder and the other names the file.
  if (!isMaterialId(scriptId) || !isMaterialId(id)) return {};
  return materialBase(scriptId) + FLAG_DUB + "/0600/" + id + ".mp3";
}

}  // namespace tarvine
