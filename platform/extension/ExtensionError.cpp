/*
 * Builds the three call errors and their text. The base class gets the full form, such as "Error
 * #3501: The extension context has already been disposed.", while message_ keeps the sentence
 * without the prefix.
 */
#include "platform/extension/ExtensionError.h"

namespace platform {

ExtensionError ExtensionError::noSuchMethod(const std::string& name) {
  return ExtensionError(NO_SUCH_METHOD, "The extension context does not have a method with the name " + name + ".");
}

ExtensionError ExtensionError::contextDisposed() {
  return ExtensionError(CONTEXT_DISPOSED, "The extension context has already been disposed.");
}

ExtensionError ExtensionError::invalidValue() {
  return ExtensionError(INVALID_VALUE, "The extension returned an invalid value.");
}

ExtensionError::ExtensionError(int errorID, const std::string& message)
    : std::runtime_error("Error #" + std::to_string(errorID) + ": " + message), errorID_(errorID), message_(message) {}

}  // namespace platform
