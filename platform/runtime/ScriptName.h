#pragma once
// The one check of a script function name that a page hands over to be
// answered (page callbacks of the shell's page calls and of the stage's
// page bridge): the answer is script text that calls the name, so the name
// must be a plain identifier path, ASCII identifiers ("a", "$x", "_y1")
// joined by single dots ("page.answer"), at most kMaxBytes long. Anything
// else (calls, brackets, quotes, blanks, line breaks, non-ASCII, empty
// parts) could make the answer run script of the page's choosing and is no
// name.

#include <cstddef>
#include <string_view>

namespace platform {

class ScriptName {
 public:
  static constexpr size_t kMaxBytes = 256;

  ScriptName() = delete;

  [[nodiscard]] static bool isIdentifierPath(std::string_view name);
};

}  // namespace platform
