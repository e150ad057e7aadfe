#pragma once
// Alias kinds: an alias is a one-letter kind followed by a unique name.

#include <string>
#include <string_view>

namespace tarvine {

class AliasType {
 public:
  static constexpr const char* BODY = "B";        // characters and props
  static constexpr const char* SCENE_MAIN = "I";  // the main scene
  static constexpr const char* SCENE_ITEM = "G";  // a scene item
  static constexpr const char* STEP = "E";        // a step
  static constexpr const char* OPERATION = "O";   // an edit operation

  // kind + StringUtil::generateUniqueName().
  static std::string createAlias(std::string_view kind);
  // The first character of the alias ("" for an empty alias).
  static std::string getType(std::string_view alias);
};

}  // namespace tarvine
