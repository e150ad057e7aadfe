#pragma once
// One test world: before and after every test, every process-wide instance
// registered with platform::ProcessWide (the main run loop, the device
// description, the engine's and the application's singletons, the ticker)
// is put back to its fresh state, and the main run loop runs on a manual
// clock from 0. A suite whose tests touch shared state derives its fixture
// from TestWorld and calls TestWorld::SetUp() first and
// TestWorld::TearDown() last.

#include <gtest/gtest.h>

#include "platform/core/ProcessWide.h"
#include "platform/core/RunLoop.h"

namespace platform::test {

class TestWorld : public ::testing::Test {
 protected:
  void SetUp() override { resetWorld(); }
  void TearDown() override { resetWorld(); }

  static void resetWorld() {
    ProcessWide::resetAll();
    RunLoop::main().reset();
    RunLoop::main().useManualClock(0);
  }
};

}  // namespace platform::test
