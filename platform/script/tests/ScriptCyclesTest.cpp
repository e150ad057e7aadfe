// Cycles scripts hand to C++ are freed once C++ lets go of them, and stay
// whole while any part of them is held.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/script/ScriptCycles.h"
#include "platform/script/ScriptHeap.h"

namespace {

using platform::ScriptCycles;
using platform::ScriptHeap;
using platform::Value;

TEST(ScriptCyclesTest, CyclicResultsAreFreedOnceDropped) {
  const char* programs[] = {
      "var o = {f: f}; o.self = o; o",
      "var a = [f]; a[0] = a; a.push(f); a",
      "var a = [f], b = {a: a}; a.push(b); b",
      "var o = {f: f, list: [1, 2]}; o.list.push({up: o}); [o, o.list]",
      "var p = {f: f}; var q = {f: f, p: p}; p.q = q; p.me = p; [p, 'x', q]",
  };
  for (const char* program : programs) {
    SCOPED_TRACE(program);
    ScriptHeap heap;
    // Cycles, not run time, are under test: a loaded machine (a sanitizer
    // build beside others) must not trip the per-call time bound.
    heap.setTimeLimit(std::chrono::seconds(60));
    Value f = Value::function([](const platform::ValueList&) { return Value(); }, "f");
    Value context = Value::map({{"f", f}});
    (void)heap.eval(program, context);
    heap.collectGarbage();
    const long settled = f.referenceCount();  // the context's and any the heap keeps
    for (int i = 0; i < 300; ++i) (void)heap.eval(program, context);
    // Collected along the way: what is tracked stays small.
    EXPECT_LT(heap.trackedCycles(), 2 * ScriptCycles::kFirstCollectAt);
    heap.collectGarbage();
    EXPECT_EQ(heap.trackedCycles(), 0u);
    EXPECT_EQ(f.referenceCount(), settled);  // every copy the results held is gone
  }
}

TEST(ScriptCyclesTest, AHeldPartKeepsItsWholeCycle) {
  ScriptHeap heap;
  Value kept = heap.eval("var o = {name: 'o'}; o.child = {name: 'c', back: o}; o");
  Value child = kept.get("child");
  for (int i = 0; i < 100; ++i) (void)heap.eval("var a = []; a[0] = a; a");
  heap.collectGarbage();
  EXPECT_EQ(heap.trackedCycles(), 1u);
  EXPECT_TRUE(kept.get("child").get("back").sameReference(kept));
  kept = Value();
  heap.collectGarbage();  // the child still holds the whole cycle
  EXPECT_EQ(child.get("back").get("name").toString(), "o");
  EXPECT_TRUE(child.get("back").get("child").sameReference(child));
  child = Value();
  heap.collectGarbage();
  EXPECT_EQ(heap.trackedCycles(), 0u);
}

TEST(ScriptCyclesTest, ValuesWithoutCyclesAreNotTracked) {
  ScriptHeap heap;
  Value shared = heap.eval("var o = {v: 1}; [o, o, {w: o}]");
  EXPECT_TRUE(shared.at(0).sameReference(shared.at(1)));
  EXPECT_EQ(heap.trackedCycles(), 0u);
}

}  // namespace

namespace {

TEST(ScriptCyclesTest, CyclesClosedThroughHostContainersAreFreedOnceDropped) {
  const char* programs[] = {
      "a = [f]; a[0] = a",              // a new name lands on the context, a host map
      "o = {f: f}; o.me = o",
      "list.push(list); list.push(f)",  // a host array given in the context
      "m.self = m; m.f = f",
      "x = {f: f, up: null}; x.up = x; y = [x]",
  };
  for (const char* program : programs) {
    SCOPED_TRACE(program);
    ScriptHeap heap;
    // Cycles, not run time, are under test: a loaded machine (a sanitizer
    // build beside others) must not trip the per-call time bound.
    heap.setTimeLimit(std::chrono::seconds(60));
    Value f = Value::function([](const platform::ValueList&) { return Value(); }, "f");
    auto run = [&] {
      Value context = Value::map({{"f", f}, {"list", Value::array()}, {"m", Value::map()}});
      (void)heap.eval(program, context);
      // The definitions' top level runs on a scope of its own, dropped after.
      (void)heap.parseFunctions(program, context);
    };
    run();
    heap.collectGarbage();
    const long settled = f.referenceCount();
    for (int i = 0; i < 200; ++i) run();
    heap.collectGarbage();
    EXPECT_EQ(heap.trackedCycles(), 0u);
    EXPECT_EQ(f.referenceCount(), settled);
  }
}

TEST(ScriptCyclesTest, AContextStillHeldKeepsWhatTheScriptWroteIntoIt) {
  ScriptHeap heap;
  Value context = Value::map();
  (void)heap.eval("a = [1]; a.push(a)", context);
  heap.collectGarbage();
  Value a = context.get("a");
  ASSERT_TRUE(a.isArray());
  EXPECT_EQ(a.length(), 2u);
  EXPECT_TRUE(a.at(1).sameReference(a));
  a.list()->clear();  // the test's own cycle, broken
}

}  // namespace
