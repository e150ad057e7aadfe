/*
 * Checks that a world reset restores the shared heap in place, so that one test's settings and
 * leftover cycles do not reach the next.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "platform/core/tests/TestWorld.h"
#include "platform/script/ScriptHeap.h"

namespace {

using platform::ScriptError;
using platform::ScriptHeap;
using platform::Value;

class SharedHeapResetTest : public platform::test::TestWorld {};

TEST_F(SharedHeapResetTest, AResetPutsTheTimeLimitBackAndFreesDroppedCycles) {
  ScriptHeap& heap = ScriptHeap::shared();
  heap.eval("var a = []; a.push(a); a");  // cycles handed to C++ and dropped: the heap frees them
  heap.eval("var b = {}; b.self = b; b");
  ASSERT_GE(heap.trackedCycles(), 1u);
  heap.setTimeLimit(std::chrono::nanoseconds(1));
  // The same loop succeeds after the reset, so only the time limit can make it fail here.
  ASSERT_THROW(heap.eval("var n = 0; for (var i = 0; i < 20000; ++i) n += i; n"), ScriptError);

  resetWorld();
  // The heap is reset, not replaced, so references taken earlier stay valid.
  EXPECT_EQ(&ScriptHeap::shared(), &heap);
  EXPECT_EQ(heap.trackedCycles(), 0u);
  EXPECT_EQ(heap.eval("var n = 0; for (var i = 0; i < 20000; ++i) n += i; n").toNumber(), 199990000.0)
      << "the time limit is the default again";
}

}  // namespace
