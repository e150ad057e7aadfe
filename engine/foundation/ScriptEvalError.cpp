/*
 * Builds the exception: the base class keeps the message, errorId_ the id.
 */
#include "engine/foundation/ScriptEvalError.h"

namespace tarvine {

ScriptEvalError::ScriptEvalError(const std::string& message, int id)
    : std::runtime_error(message), errorId_(id) {}

}  // namespace tarvine
