#pragma once
// The outcome of one parse of KVQJsonKit: the parsed object or array in
// `result`, or the parser's message in `error`; exactly one is set.

#include <optional>
#include <string>

#include "platform/core/Value.h"

namespace kestrova::shell {

class KSVJSonResult {
 public:
  platform::Value result;            // undefined when parsing failed
  std::optional<std::string> error;  // none when parsing succeeded
};

}  // namespace kestrova::shell
