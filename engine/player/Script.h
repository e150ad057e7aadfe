#pragma once
// The base of script kinds.

#include <string>
#include <string_view>

namespace tarvine {

class Script {
 public:
  static constexpr const char* TYPE_PLAYSCRIPT = "PlayScript";
  static constexpr const char* TYPE_PLAYXMLSCRIPT = "PlayXMLScript";
  static constexpr const char* TYPE_JAVASCRIPT = "JavaScript";
  static constexpr const char* TYPE_ACTIONSCRIPT = "ActionScript";

  explicit Script(std::string type) : type(std::move(type)) {}
  virtual ~Script() = default;

  // Reads the text; the base reads nothing. Answers whether the whole text was read.
  virtual bool parseScript(std::string_view text);

  std::string type;
};

}  // namespace tarvine
