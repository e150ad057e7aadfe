/*
 * Drives a ScriptHeap the way C++ callers do: script text goes in with an optional context and
 * receiver, and the Value that comes back is compared with the result the language should give.
 * Data crosses in both directions, as plain values, shared maps and arrays, functions, and a small
 * reflected host object. The fixture gives each test a fresh heap, but the calls inside one test
 * share it, so several tests check what one call leaves behind for the next.
 */
#include "platform/script/ScriptHeap.h"

#include <gtest/gtest.h>

#include "platform/core/Object.h"

namespace {

using platform::ScriptError;
using platform::ScriptHeap;
using platform::Value;
using platform::ValueList;

class Counter : public platform::Object {
  PLATFORM_OBJECT(Counter)
 public:
  double count = 0;
  std::string label;
  // When set, it receives the new count and its result replaces the count as what bump() returns.
  std::function<Value(const Value&)> onBump;  // optional hook run by bump()
};

const platform::ClassInfo& Counter::staticClassInfo() {
  static const auto info = platform::ClassBuilder<Counter>("Counter", &platform::Object::staticClassInfo())
                               .field("count", &Counter::count)
                               .field("label", &Counter::label)
                               .method("bump",
                                       [](Counter& c, const ValueList& a) {
                                         // The count changes before the hook runs, so a script
                                         // evaluated from the hook already sees the new total.
                                         // Without an argument the step is 1.
                                         c.count += a.empty() ? 1 : a[0].toNumber();
                                         return c.onBump ? c.onBump(Value(c.count)) : Value(c.count);
                                       })
                               .method("fail", [](Counter&, const ValueList&) -> Value {
                                 // A plain standard exception, not a ScriptError, so that the
                                 // tests can see the heap translate it.
                                 throw std::runtime_error("counter broke");
                               })
                               .build();
  return info;
}

class ScriptHeapTest : public ::testing::Test {
 protected:
  ScriptHeap heap;
};

TEST_F(ScriptHeapTest, EvaluatesExpressionsAndStatements) {
  struct Case {
    const char* program;
    Value expected;
  } cases[] = {
      {"1+2", Value(3)},
      {"var x = 4; x * 2", Value(8)},
      {"'a' + 'b'", Value("ab")},
      {"'表达式'.length", Value(3)},
      {"1 < 2 && !false", Value(true)},
      {"null", Value(nullptr)},
      {"", Value()},
      {"Math.max(3, 7)", Value(7)},
      {"function sq(n) { return n * n } sq(5)", Value(25)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    // Strict comparison makes the type count as well: the number 3 would not pass for the text
    // "3". The second evaluation only builds the message of a failed check.
    EXPECT_TRUE(heap.eval(c.program).strictEquals(c.expected)) << heap.eval(c.program).toString();
  }
}

TEST_F(ScriptHeapTest, NamesResolveInContextThenReceiverThenBuiltIns) {
  Value context = Value::map({{"rx", Value(1242)}, {"shared", Value("context")}});
  Value receiver = Value::map({{"ry", Value(2208)}, {"shared", Value("receiver")}});
  // Each name exists in just one of the two maps, so the sum 1242 + 2208 = 3450 needs both
  // lookups.
  EXPECT_EQ(heap.eval("rx + ry", context, receiver).toNumber(), 3450);
  EXPECT_EQ(heap.eval("shared", context, receiver).toString(), "context");
  // Going through "this" reaches the receiver's own entry, which the context hides from the bare
  // name.
  EXPECT_EQ(heap.eval("this.shared", context, receiver).toString(), "receiver");
  EXPECT_EQ(heap.eval("typeof parseInt", context, receiver).toString(), "function");
  Value shadow = Value::map({{"Math", Value(1)}});
  EXPECT_EQ(heap.eval("Math", shadow).toNumber(), 1);
}

TEST_F(ScriptHeapTest, AssignmentsLandOnTheContextAndNeverLeak) {
  Value context = Value::map({{"a", Value(1)}});
  Value receiver = Value::map({{"b", Value(2)}});
  // An assignment goes to the map that already has the name, here a to the context and b to the
  // receiver. A name found in neither is created on the context, while a var stays inside the
  // call.
  heap.eval("a = 10; b = 20; fresh = 30; var local = 40;", context, receiver);
  EXPECT_EQ(context.get("a").toNumber(), 10);
  EXPECT_EQ(receiver.get("b").toNumber(), 20);
  EXPECT_EQ(context.get("fresh").toNumber(), 30);
  EXPECT_FALSE(context.has("local"));
  // This call has no context, so both names are gone and the two "undefined" texts are joined.
  EXPECT_EQ(heap.eval("typeof fresh + typeof local").toString(), "undefinedundefined");
  EXPECT_TRUE(heap.eval("unknownName").isUndefined());
}

TEST_F(ScriptHeapTest, HostObjectsAreLiveAndComeBackAsTheSameObject) {
  auto counter = std::make_shared<Counter>();
  Value context = Value::map({{"c", Value(counter)}});
  // The text '5' is converted to fit the numeric field, then bump(2) gives 7 and bump() gives 8.
  EXPECT_EQ(heap.eval("c.count = '5'; c.bump(2); c.bump()", context).toNumber(), 8);
  EXPECT_EQ(counter->count, 8);
  heap.eval("c.label = 'x' + 1", context);
  EXPECT_EQ(counter->label, "x1");
  EXPECT_TRUE(heap.eval("'bump' in c && 'count' in c && !('nothing' in c)", context).truthy());
  Value back = heap.eval("c", context);
  ASSERT_TRUE(back.isHost());
  // Compares the pointers: the script hands back the very object, not a wrapper or a copy.
  EXPECT_EQ(back.host(), counter);
  EXPECT_EQ(heap.eval("[c, c][1]", context).host(), counter);
  EXPECT_EQ(heap.eval("String(c)", context).toString(), "[object Object]");
}

TEST_F(ScriptHeapTest, HostFailuresBecomeScriptErrors) {
  Value context = Value::map({{"c", Value(std::make_shared<Counter>())}});
  EXPECT_EQ(heap.eval("try { c.fail(); 'no' } catch (e) { e.message }", context).toString(), "counter broke");
  // A host object does not grow members on assignment; writing an undeclared one throws.
  EXPECT_EQ(heap.eval("try { c.missing = 1; 'no' } catch (e) { e.name }", context).toString(), "ReferenceError");
  try {
    heap.eval("c.fail()", context);
    FAIL() << "no error";
  } catch (const ScriptError& e) {
    // Uncaught, the host's message reaches C++ with the error name in front, whereas e.message
    // above holds the bare text.
    EXPECT_STREQ(e.what(), "Error: counter broke");
  }
}

TEST_F(ScriptHeapTest, MapsAndArraysAreSharedNotCopied) {
  Value data = Value::map({{"list", Value::array({Value(1), Value(2)})}});
  Value context = Value::map({{"data", data}});
  EXPECT_EQ(heap.eval("data.list.push(3); data.list.length", context).toNumber(), 3);
  EXPECT_EQ(data.get("list").length(), 3u);
  // Deleting a key that is not there must be harmless and leave the other entries alone.
  heap.eval("data.added = {deep: [true]}; delete data.gone", context);
  EXPECT_TRUE(data.get("added").get("deep").at(0).truthy());
  EXPECT_TRUE(heap.eval("data", context).sameReference(data));
  // Keys come in insertion order: list was there first, and added came from the previous call.
  EXPECT_EQ(heap.eval("var k = []; for (var n in data) k.push(n); k.join()", context).toString(), "list,added");
  EXPECT_EQ(heap.eval("Object.keys(data).length", context).toNumber(), 2);
}

TEST_F(ScriptHeapTest, ScriptObjectsComeBackAsNewValues) {
  Value v = heap.eval("var o = {n: 1, s: 'x', a: [1, {b: null}], u: undefined}; o.self = o; o");
  ASSERT_TRUE(v.isMap());
  EXPECT_EQ(v.get("n").toNumber(), 1);
  EXPECT_EQ(v.get("s").toString(), "x");
  EXPECT_TRUE(v.get("a").isArray());
  EXPECT_TRUE(v.get("a").at(1).get("b").isNull());
  EXPECT_TRUE(v.get("self").sameReference(v));
  v.remove("self");  // values hold their members strongly: break the cycle
  // A getter that throws must not cost the caller the rest of the object.
  EXPECT_TRUE(heap.eval("({get bad() { throw new Error('x') }, ok: 1})").get("ok").strictEquals(Value(1)));
}

TEST_F(ScriptHeapTest, FunctionsCrossBothWays) {
  Value context = Value::map({{"twice", Value::function([](const ValueList& a) { return Value(a.at(0).toNumber() * 2); })}});
  EXPECT_EQ(heap.eval("twice(21)", context).toNumber(), 42);

  // The context is a temporary, so after this line only the returned function keeps k reachable.
  // The collection that follows must not take it, and the call gives 1 + 2 + 100 = 103.
  Value add = heap.eval("(function (a, b) { return a + b + k })", Value::map({{"k", Value(100)}}));
  ASSERT_TRUE(add.isFunction());
  heap.collectGarbage();
  EXPECT_EQ(add.call({Value(1), Value(2)}).toNumber(), 103);

  // A script function handed back to scripts is the same function.
  Value ctx2 = Value::map({{"f", add}});
  EXPECT_TRUE(heap.eval("f === f && typeof f == 'function'", ctx2).truthy());
  Value thrower = heap.eval("(function () { throw new TypeError('bad') })");
  EXPECT_THROW(thrower.call(), ScriptError);
}

TEST_F(ScriptHeapTest, ReentrantEvaluation) {
  auto counter = std::make_shared<Counter>();
  Value context = Value::map({{"c", Value(counter)}, {"depth", Value(0)}});
  // Captures by reference on purpose: the context holds the counter, so a hook owning a copy of
  // the context would close a cycle and keep both alive.
  counter->onBump = [&](const Value&) { return heap.eval("depth = depth + 1; c.count * 10 + depth", context); };
  // The outer script is still running when the hook evaluates on the same heap. The count becomes
  // 3 and depth 1, the hook returns 3 * 10 + 1 = 31, and the outer script adds 1.
  EXPECT_EQ(heap.eval("c.bump(3) + 1", context).toNumber(), 32);
  EXPECT_EQ(context.get("depth").toNumber(), 1);

  Value inner = heap.eval("(function (x) { return c.bump(x) })", context);
  Value outer = Value::map({{"inner", inner}});
  // The function still finds c in the context it was made in, although the calling context has
  // only inner. The count is now 4 and depth 2, hence 42.
  EXPECT_EQ(heap.eval("inner(1)", outer).toNumber(), 42);
}

TEST_F(ScriptHeapTest, ErrorsCarryTheLanguageText) {
  struct Case {
    const char* program;
    const char* prefix;
  } cases[] = {{"1 +", "SyntaxError"}, {"throw new RangeError('r')", "RangeError: r"}, {"undefined()", "TypeError"},
               {"throw 'plain'", "plain"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    try {
      heap.eval(c.program);
      ADD_FAILURE() << "no error";
    } catch (const ScriptError& e) {
      // Searching backwards from position 0 matches only at the start, so this is a prefix test;
      // the engine's wording after "SyntaxError" is left open.
      EXPECT_EQ(std::string(e.what()).rfind(c.prefix, 0), 0u) << e.what();
    }
  }
}

TEST_F(ScriptHeapTest, HeapHasNoHostAccessBeyondItsScope) {
  EXPECT_EQ(heap.eval("typeof Duktape + typeof require + typeof print + typeof process").toString(),
            "undefinedundefinedundefinedundefined");
  Value context = Value::map();
  heap.eval("leak = 1", context);
  EXPECT_TRUE(heap.eval("typeof leak == 'undefined'", Value::map()).truthy());
  // Built-ins cannot be changed by one scope for the others.
  heap.eval("Math.max = null; Object.prototype.polluted = 1; Array.prototype.push = null; JSON = 0", context);
  // The same heap with a different context has its built-ins intact: push works and Math.max gives
  // 2. Adding the undefined polluted makes NaN, and the type of JSON is appended as text.
  EXPECT_EQ(heap.eval("var a = [1]; a.push(2); Math.max(a[0], a[1]) + ({}).polluted + typeof JSON", Value::map())
                .toString(),
            "NaNobject");
  EXPECT_EQ(heap.eval("Math.max(1, 2) + typeof ({}).polluted").toString(), "2undefined");
}

TEST_F(ScriptHeapTest, ParseFunctionsCompilesDeclarationsAgainstTheContext) {
  Value context = Value::map({{"base", Value(10)}});
  auto defs = heap.parseFunctions(
      "// helpers\n"
      "function add(a, b) { return a + b + base; }\n"
      "function twice(n) { var inner = function (x) { return x * 2 }; return inner(add(n, 0)); }\n"
      "var note = '}function fake(){';\n"
      "function add(a) { return a + base + 1000; }\n",
      context);
  // The function text inside the note string and the nested function expression are not counted.
  ASSERT_EQ(defs.size(), 3u);
  EXPECT_EQ(defs[0].name, "add");
  EXPECT_EQ(defs[0].params, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(defs[1].name, "twice");
  EXPECT_EQ(defs[2].params, (std::vector<std::string>{"a"}));
  // Declarations of one name all run the later one, as the language hoists them.
  EXPECT_EQ(defs[0].function.call({Value(1), Value(2)}).toNumber(), 1011);
  context.set("base", Value(0));  // free names are looked up at call time
  // add now gives 5 + 0 + 1000 = 1005, and the nested function doubles it.
  EXPECT_EQ(defs[1].function.call({Value(5)}).toNumber(), 2010);
  context.set("twice", defs[1].function);
  EXPECT_EQ(heap.eval("twice(1)", context).toNumber(), 2002);
  EXPECT_TRUE(heap.parseFunctions("  ", context).empty());
  EXPECT_THROW(heap.parseFunctions("function broken( {", context), ScriptError);
  // This text has balanced brackets only if pasted into a surrounding function, so it must be
  // refused like any other syntax error.
  EXPECT_THROW(heap.parseFunctions("}); (function(){", context), ScriptError);
}

TEST_F(ScriptHeapTest, FunctionValuesOutliveTheirScriptHeap) {
  Value fn;
  {
    ScriptHeap temp;
    fn = temp.eval("(function () { return 1 })");
    EXPECT_EQ(fn.call().toNumber(), 1);
  }
  // The Value outlives the heap that made it, but calling it then has to fail with an error the
  // caller can catch.
  EXPECT_THROW(fn.call(), ScriptError);
}

}  // namespace
