/*
 * Passes script text to the shared script heap, turning whatever eval throws into one error type
 * whose text also stays in msg, while parseFunctions lets errors through and stores the compiled
 * functions on the context.
 */
#include "engine/foundation/ActionScriptEval.h"

#include "engine/foundation/Errors.h"
#include "engine/foundation/ScriptEvalError.h"
#include "platform/core/ProcessWide.h"
#include "platform/script/ScriptHeap.h"

namespace tarvine {

platform::Value ActionScriptEval::eval(const std::string& program, const platform::Value& context,
                                       const platform::Value& thisObj) {
  std::string text;
  try {
    return platform::ScriptHeap::shared().eval(program, context, thisObj);
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
    text = "Error: unknown failure";
  }
  // Runs at the first failure only, so the reset that empties msg is registered once.
  static const bool registered = platform::ProcessWide::registerReset("ActionScriptEval", [] { msg.clear(); });
  (void)registered;
  msg = "ActionScriptEval Errpr: 表达式[" + program + "]执行错误!" + text;
  throw ScriptEvalError(msg, Errors::ERROR_EVAL_ACTIONSCRIPT_ID);
}

void ActionScriptEval::parseFunctions(const std::string& code, const platform::Value& context) {
  auto definitions = platform::ScriptHeap::shared().parseFunctions(code, context);
  for (auto& d : definitions) {
    // Checked per definition, so this error needs code that defines at least one function.
    if (context.isNullish())
      throw platform::ScriptError("TypeError: cannot store function " + d.name + " on a null context");
    platform::Value target = context;
    target.set(d.name, d.function);
  }
}

}  // namespace tarvine
