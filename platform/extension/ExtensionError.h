#pragma once
// The errors a stage-side extension call fails with: 3500 (the context has no
// function of that name), 3501 (the context was disposed) and 3502 (the
// native function returned something that is not a value of the runtime).
// what() is the runtime's full text, "Error #<id>: <message>".

#include <stdexcept>
#include <string>

namespace platform {

class ExtensionError : public std::runtime_error {
 public:
  static constexpr int NO_SUCH_METHOD = 3500;
  static constexpr int CONTEXT_DISPOSED = 3501;
  static constexpr int INVALID_VALUE = 3502;

  static ExtensionError noSuchMethod(const std::string& name);
  static ExtensionError contextDisposed();
  static ExtensionError invalidValue();

  ExtensionError(int errorID, const std::string& message);
  int errorID() const { return errorID_; }
  // The message without the "Error #<id>: " prefix.
  const std::string& message() const { return message_; }

 private:
  int errorID_;
  std::string message_;
};

}  // namespace platform
