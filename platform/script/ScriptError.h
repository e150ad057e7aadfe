#pragma once
// The failure of a script evaluation: a syntax error, an error thrown by the
// script, or an error raised by host code the script called. The message is
// the error's text as the script language writes it: its class name, a colon
// and its message ("TypeError: ...").

#include <stdexcept>
#include <string>

namespace platform {

class ScriptError : public std::runtime_error {
 public:
  explicit ScriptError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace platform
