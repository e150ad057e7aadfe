// Script text from downloaded films: every call is bounded in run time and
// memory, and what comes back to C++ is safe to print.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/script/ScriptHeap.h"

namespace {

using platform::ScriptError;
using platform::ScriptHeap;
using platform::Value;

// The text of the error a program stops with ("" when it does not).
std::string failure(ScriptHeap& heap, const std::string& program, const Value& context = Value()) {
  try {
    heap.eval(program, context);
  } catch (const ScriptError& e) {
    return e.what();
  }
  return "";
}

TEST(ScriptBoundsTest, EndlessRunsStopWithAClearError) {
  ScriptHeap heap;
  heap.setTimeLimit(std::chrono::hours(1));  // this test is about another bound
  const std::string stopped = "RangeError: script stopped: it ran longer than a call may (10 million steps)";
  for (const char* program : {
           "while (true) {}",
           "function f() { return f(); } f()",                              // a self tail call
           "for (;;) { try { while (true) {} } catch (e) {} }",              // catching the stop
           "function g() { try { for (;;) {} } finally { for (;;) {} } } g()",
       })
    EXPECT_EQ(failure(heap, program), stopped) << program;
  // A function handed to C++ is bounded when C++ calls it.
  auto defs = heap.parseFunctions("function spin() { for (;;) {} }");
  ASSERT_EQ(defs.size(), 1u);
  EXPECT_THROW(defs[0].function.call(), ScriptError);
  // The next call has its own budget.
  EXPECT_EQ(heap.eval("var n = 0; for (var i = 0; i < 100000; ++i) n += i; n").toNumber(), 4999950000.0);
}

TEST(ScriptBoundsTest, MemoryHungryRunsStopWithAClearError) {
  ScriptHeap heap;
  heap.setTimeLimit(std::chrono::hours(1));  // this test is about another bound
  const std::string stopped = "RangeError: script stopped: it needed more memory than a heap may hold (64 MiB)";
  EXPECT_EQ(failure(heap, "var s = 'x'; while (true) s += s;"), stopped);
  heap.collectGarbage();
  EXPECT_EQ(heap.eval("'abc'.length").toNumber(), 3);
}

TEST(ScriptBoundsTest, RunsThatCopyTooMuchStopWithAClearError) {
  // Few steps, held memory small, but each step copies the whole string: the
  // work is bounded by what a call allocates in all.
  ScriptHeap heap;
  heap.setTimeLimit(std::chrono::hours(1));  // this test is about another bound
  const std::string stopped = "RangeError: script stopped: it did more work than a call may (1024 MiB allocated)";
  for (const char* program : {
           "var s = ''; for (var i = 0; i < 1000000; ++i) s += 'x'; s.length",
           "for (;;) { try { var s = ''; for (var i = 0; i < 1000000; ++i) s += 'x'; } catch (e) {} }",
       })
    EXPECT_EQ(failure(heap, program), stopped) << program;
  // The next call has its own budget.
  EXPECT_EQ(heap.eval("var s = ''; for (var i = 0; i < 1000; ++i) s += 'x'; s.length").toNumber(), 1000);
}

TEST(ScriptBoundsTest, CallsStopOnceTheirTimeIsUp) {
  // A bound of one nanosecond is over at the first check, whatever the
  // machine's speed: every program below would otherwise run for seconds
  // or for ever.
  ScriptHeap heap;
  auto defs = heap.parseFunctions("function spin() { for (;;) {} }");
  ASSERT_EQ(defs.size(), 1u);
  heap.setTimeLimit(std::chrono::nanoseconds(1));
  const std::string stopped = "RangeError: script stopped: it ran longer than a call may (0.000001 ms)";
  for (const char* program : {
           "while (true) {}",
           "var s = ''; for (;;) s += 'x';",                                  // a string grown in a loop
           "function f(n) { return n > 0 ? f(n - 1) + f(n - 1) : 1; } f(40)",  // slow self-calls
           "for (;;) { try { while (true) {} } catch (e) {} }",               // catching the stop
       })
    EXPECT_EQ(failure(heap, program), stopped) << program;
  EXPECT_THROW(defs[0].function.call(), ScriptError);
  // The usual bound lets ordinary work through.
  heap.setTimeLimit(ScriptHeap::kTimeLimit);
  EXPECT_EQ(heap.eval("var n = 0; for (var i = 0; i < 1000; ++i) n += i; n").toNumber(), 499500);
  EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(ScriptHeap::kTimeLimit).count(), 100);
}

// The bound counts the time the call's thread ran, not the time that
// passed: a call kept waiting (here in a host function; on a busy machine,
// for a core) longer than the bound is not stopped.
TEST(ScriptBoundsTest, TimeSpentWaitingIsNotCounted) {
  ScriptHeap heap;
  heap.setTimeLimit(std::chrono::milliseconds(20));
  Value context = Value::map({{"wait", Value::function([](const platform::ValueList&) {
                                 std::this_thread::sleep_for(std::chrono::milliseconds(60));
                                 return Value(1);
                               })}});
  EXPECT_EQ(failure(heap, "var n = 0; for (var i = 0; i < 3; ++i) n += wait(); n", context), "");
  EXPECT_EQ(heap.eval("var n = 0; for (var i = 0; i < 3; ++i) n += wait(); n", context).toNumber(), 3);
}

TEST(ScriptBoundsTest, WhatAStoppedCallMadeIsFreed) {
  ScriptHeap heap;
  heap.setTimeLimit(std::chrono::nanoseconds(1));
  heap.collectGarbage();
  const size_t before = heap.heldBytes();
  const std::string made = failure(heap, "var keep = []; for (;;) { var o = {pad: 'p' + keep.length}; o.self = o; keep.push(o); }");
  ASSERT_NE(made, "");
  EXPECT_LT(heap.heldBytes(), before + 16 * 1024);
}

TEST(ScriptBoundsTest, CyclicResultsPrintSafelyAndDeepOnesAreRefused) {
  ScriptHeap heap;
  heap.setTimeLimit(std::chrono::hours(1));  // this test is about another bound
  Value a = heap.eval("var a = []; a[0] = a; a[1] = 'x'; a");
  ASSERT_TRUE(a.isArray());
  EXPECT_TRUE(a.at(0).sameReference(a));
  EXPECT_EQ(a.toString(), ",x");
  EXPECT_THROW(a.toJson(), platform::JsonError);
  a.list()->clear();  // break the cycle

  Value shared = heap.eval("var o = {v: 1}; [o, o]");
  EXPECT_TRUE(shared.at(0).sameReference(shared.at(1)));

  const std::string deep = failure(heap, "var d = []; for (var i = 0; i < 100000; ++i) d = [d]; d");
  EXPECT_EQ(deep, "RangeError: cannot hand the host a value nested deeper than 512 levels");
  EXPECT_EQ(heap.eval("var d = []; for (var i = 1; i < 512; ++i) d = [d]; d").toJson(),
            std::string(512, '[') + std::string(512, ']'));
}

}  // namespace
