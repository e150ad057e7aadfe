#pragma once
// Light reading of script text without running it.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ScriptSource {
 public:
  struct Declaration {
    std::string name;
    std::vector<std::string> params;
  };

  // The function declarations at the top level of a program, in text order:
  // `function name(a, b) { ... }` standing as a statement outside any
  // bracket. Strings, comments and regular-expression literals are skipped;
  // function expressions and nested functions are not listed.
  static std::vector<Declaration> functionDeclarations(std::string_view code);
};

}  // namespace platform
