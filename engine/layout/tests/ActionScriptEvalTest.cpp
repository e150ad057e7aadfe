/*
 * Checks how script text is run against a context map and an optional receiver, and how function
 * definitions are put onto a context. Failures while running are wrapped in ScriptEvalError and
 * also recorded in the static msg, which outlives the call. Parse errors from parseFunctions keep
 * their own type. A world reset clears the shared message.
 */
#include "engine/foundation/ActionScriptEval.h"

#include <gtest/gtest.h>

#include "engine/foundation/ScriptEvalError.h"
#include "engine/layout/ViewControl.h"
#include "platform/core/tests/TestWorld.h"
#include "platform/script/ScriptError.h"

using platform::Value;
using tarvine::ActionScriptEval;
using tarvine::ScriptEvalError;

namespace {

class ActionScriptEvalTest : public platform::test::TestWorld {};

TEST_F(ActionScriptEvalTest, EvaluatesAgainstContextAndReceiver) {
  EXPECT_EQ(ActionScriptEval::eval("1+2").toNumber(), 3);
  auto view = std::make_shared<tarvine::ViewControl>();
  view->setAlias("play");
  Value context = Value::map({{"play", Value(view)}, {"scale", Value(2)}});
  // The value of the last expression is the result, so the trailing play hands back the view. With
  // the receiver's scale of 10, x would have become 50 instead of 5 * 2 = 10.
  Value result = ActionScriptEval::eval("play.x = 5 * scale; play", context, Value::map({{"scale", Value(10)}}));
  EXPECT_EQ(result.as<tarvine::ViewControl>(), view);
  EXPECT_EQ(view->x(), 10);  // the context's name wins over the receiver's
  EXPECT_EQ(ActionScriptEval::eval("arg0 + 1", context, Value::map({{"arg0", Value(41)}})).toNumber(), 42);
}

TEST_F(ActionScriptEvalTest, FailuresBecomeScriptEvalErrorsWithTheFixedMessage) {
  const std::string prefix = "ActionScriptEval Errpr: 表达式[1 +* 2]执行错误!";
  for (const char* program : {"1 +* 2"}) {
    try {
      ActionScriptEval::eval(program);
      FAIL() << "no error";
    } catch (const ScriptEvalError& e) {
      EXPECT_EQ(e.errorID(), 9000);
      EXPECT_EQ(std::string(e.what()).rfind(prefix, 0), 0u) << e.what();
      EXPECT_GT(std::string(e.what()).size(), prefix.size());  // the evaluator's own text follows
      EXPECT_EQ(ActionScriptEval::msg, e.what());
    }
  }
  EXPECT_EQ(ActionScriptEval::eval("'ok'"), Value("ok"));
  EXPECT_EQ(ActionScriptEval::msg.rfind(prefix, 0), 0u);  // kept until the next failure
  // This program parses but fails when run, so TypeError follows the fixed text and replaces the
  // message kept from 1 +* 2.
  EXPECT_THROW(ActionScriptEval::eval("undefinedFunction()"), ScriptEvalError);
  EXPECT_EQ(ActionScriptEval::msg.rfind("ActionScriptEval Errpr: 表达式[undefinedFunction()]执行错误!TypeError", 0), 0u)
      << ActionScriptEval::msg;
  resetWorld();
  EXPECT_EQ(ActionScriptEval::msg, "") << "a reset forgets the last failure";
}

TEST_F(ActionScriptEvalTest, ParseFunctionsPlacesDefinitionsOnTheContext) {
  Value context = Value::map({{"twice", Value(0)}, {"base", Value(1)}});
  ActionScriptEval::parseFunctions(
      "function twice(n) { return n * 2 + base; }\n"
      "function pick() { return 'first'; }\n"
      "function pick() { return 'second'; }",
      context);
  EXPECT_TRUE(context.get("twice").isFunction());
  // base is found on the context when twice runs: 20 * 2 + 1 = 41. The 0 stored under twice before
  // has been replaced by the function.
  EXPECT_EQ(ActionScriptEval::eval("twice(20)", context).toNumber(), 41);
  // A name defined twice keeps its later definition.
  EXPECT_EQ(ActionScriptEval::eval("pick()", context), Value("second"));

  EXPECT_NO_THROW(ActionScriptEval::parseFunctions("", Value(nullptr)));
  EXPECT_ANY_THROW(ActionScriptEval::parseFunctions("function f() {}", Value(nullptr)));
  try {
    // FAIL leaves the test at once, so a broken source has to throw.
    ActionScriptEval::parseFunctions("function broken( {", context);
    FAIL() << "no error";
  } catch (const ScriptEvalError&) {
    FAIL() << "parse errors pass through unchanged";
  } catch (const platform::ScriptError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("SyntaxError", 0), 0u);
  }
}

}  // namespace
