#pragma once
// JSON text to values and back, for the shell. jsonWithString parses a text
// whose top level is an object or an array (anything else is an error in
// the result) and answers nothing for an absent text; both failures are
// logged without the text. stringWithJson writes an object or array tree
// pretty-printed: one member or element a line, two blanks of indentation a
// level, " : " between a key and its value, UTF-8 left as it is; a tree
// holding anything JSON cannot (NaN, functions, bytes) throws JsonError.
// The helper holds no state.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Value.h"
#include "shell/app/KSVJSonResult.h"

namespace kestrova::shell {

class KVQJsonKit {
 public:
  std::shared_ptr<KSVJSonResult> jsonWithString(std::optional<std::string_view> text) const;
  std::string stringWithJson(const platform::Value& json) const;
};

}  // namespace kestrova::shell
