#pragma once
// The engine's gate to the script evaluator: evaluation of script text with
// one fixed error type and message, and the placing of compiled function
// definitions onto a context object by name.
//
// Names in a program resolve first among the context's members, then the
// receiver's (thisObj), then the language's built-ins; assignments to new
// names land on the context. All evaluations share the engine's script heap.

#include <string>

#include "platform/core/Value.h"

namespace tarvine {

class ActionScriptEval {
 public:
  // The message of the most recent failed eval; kept after the error was thrown.
  static inline std::string msg;

  // Evaluates program and returns the value of its last expression. Any
  // failure throws ScriptEvalError (id 9000) with the message
  // "ActionScriptEval Errpr: 表达式[" + program + "]执行错误!" + the error's text.
  static platform::Value eval(const std::string& program, const platform::Value& context = platform::Value(nullptr),
                              const platform::Value& thisObj = platform::Value(nullptr));

  // Compiles the function definitions of code (free names resolving against
  // context) and stores each on context under its name, replacing any member
  // of that name. Compile errors pass through as platform::ScriptError.
  static void parseFunctions(const std::string& code, const platform::Value& context);
};

}  // namespace tarvine
