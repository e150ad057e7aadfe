#pragma once
// The error of a failed script evaluation: a message and a numeric error id.

#include <stdexcept>
#include <string>

namespace tarvine {

class ScriptEvalError : public std::runtime_error {
 public:
  explicit ScriptEvalError(const std::string& message, int id = 0);

  std::string message() const { return what(); }
  int errorID() const { return errorId_; }

 private:
  int errorId_;
};

}  // namespace tarvine
