#pragma once
// File names and URLs of voice-overs and background music, and the check
// that an id from outside is a material id before it becomes part of a URL,
// a path or a cache key.

#include <string>
#include <string_view>

namespace tarvine {

class ResUtils {
 public:
  static constexpr const char* FLAG_DUB = "10";
  static constexpr const char* FLAG_BG_MUSIC = "20";
  static constexpr const char* DEFAULT_RATE = "0600";

  // name + "_" + rate + ".mp3".
  static std::string getDubFullName(const std::string& name, const std::string& rate = DEFAULT_RATE);
  // The material folder of id + "20/0600.mp3"; empty for an id that is not a material id.
  static std::string getBgMusicUrl(const std::string& id, const std::string& rate = DEFAULT_RATE);
  // The material folder of scriptId + "10/0600/" + id + ".mp3"; empty when either id is refused.
  static std::string getDubUrl(const std::string& scriptId, const std::string& id,
                               const std::string& rate = DEFAULT_RATE);
  // Material ids are ASCII letters and digits (type code first), 1 to
  // MergeFileItem::ID_LENGTH (32) of them: the most a film container's item
  // header holds, so an id saved in a draft reads back the same.
  static bool isMaterialId(std::string_view id);
  // The material folder of an id under ConfigInfo's loadMaterialUrl.
  static std::string materialBase(const std::string& id);
};

}  // namespace tarvine
