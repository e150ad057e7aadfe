#pragma once
// One page call of the community pages: a navigation to "qor://" followed by
// three "/"-separated, percent-encoded UTF-8 components (method name, JSON
// argument, callback name; "+" reads as a blank). parse() answers nothing
// when the URL's scheme is not exactly "qor" (the load is an ordinary one).
// Otherwise the text after the first "//" (up to any second "//") is split
// at "/"; with fewer than three pieces the call is malformed (`wellFormed`
// false) and is dropped whole. A component whose escapes are broken or
// decode to no valid UTF-8 is absent. A callback name is kept only when it
// is an identifier path (platform::ScriptName), so that the answer can never
// be script of the page's choosing.

#include <optional>
#include <string>
#include <string_view>

namespace kestrova::shell {

class QorCall {
 public:
  static constexpr std::string_view kScheme = "qor";
  static constexpr size_t kMaxUrlBytes = size_t{64} * 1024;

  bool wellFormed = false;
  std::optional<std::string> method;
  std::optional<std::string> argument;
  std::optional<std::string> callback;

  static std::optional<QorCall> parse(std::string_view url);
  // "+" to a blank, then percent escapes as UTF-8; none when broken.
  static std::optional<std::string> decodeComponent(std::string_view text);
  static bool isValidUtf8(std::string_view text);
};

}  // namespace kestrova::shell
