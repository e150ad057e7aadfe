// SIGTERM, SIGINT and SIGHUP reach the host's loop as a call on the loop's thread;
// the handlers themselves only write to a pipe.
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <vector>

#include "apps/StopSignals.h"
#include "platform/core/RunLoop.h"

namespace {

// Does nothing when called. Its address is what counts: finding it again at the end proves that
// the earlier handlers were put back.
void marker(int) {}

class StopSignalsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RunLoop::main().reset();
    // Time stands still between steps, so delivery depends on the test's own pump() and advance()
    // calls.
    platform::RunLoop::main().useManualClock();
  }
  void TearDown() override { platform::RunLoop::main().reset(); }
};

TEST(StopSignalsNames, EachStopSignalIsNamedInTheLog) {
  EXPECT_STREQ(host::StopSignals::name(SIGTERM), "SIGTERM");
  EXPECT_STREQ(host::StopSignals::name(SIGINT), "SIGINT");
  EXPECT_STREQ(host::StopSignals::name(SIGHUP), "SIGHUP");
}

TEST_F(StopSignalsTest, EachSignalBecomesOneCallOnTheLoopAndHandlersAreRestored) {
  struct sigaction mine {};
  mine.sa_handler = marker;
  sigemptyset(&mine.sa_mask);
  struct sigaction oldTerm {}, oldInt {}, oldHup {};
  // Put in place before install(), so that there are known handlers to restore; the process's real
  // ones are kept for the end.
  ASSERT_EQ(sigaction(SIGTERM, &mine, &oldTerm), 0);
  ASSERT_EQ(sigaction(SIGINT, &mine, &oldInt), 0);
  ASSERT_EQ(sigaction(SIGHUP, &mine, &oldHup), 0);

  auto owner = std::make_shared<int>(0);
  auto seen = std::make_shared<std::vector<int>>();
  {
    auto signals = host::StopSignals::install(host::StopSignals::StopFn(platform::callable_fn(owner, [seen](int s) { seen->push_back(s); })));
    // Only one installation may exist at a time: a second one throws while `signals` is alive.
    EXPECT_THROW(host::StopSignals::install(host::StopSignals::StopFn()), std::runtime_error);
    ASSERT_EQ(std::raise(SIGTERM), 0);  // handled: the process goes on
    EXPECT_TRUE(seen->empty());         // nothing runs inside the handler
    platform::RunLoop::main().pump();
    EXPECT_EQ(*seen, std::vector<int>{SIGTERM});
    // The signal stays readable after its call has been delivered.
    EXPECT_EQ(signals->received(), SIGTERM);
    platform::RunLoop::main().pump();
    EXPECT_EQ(seen->size(), 1u);  // once per signal
    ASSERT_EQ(std::raise(SIGINT), 0);
    // Advancing the clock delivers a waiting signal just as pump() does.
    platform::RunLoop::main().advance(10);
    EXPECT_EQ(*seen, (std::vector<int>{SIGTERM, SIGINT}));
    // Closing the terminal stops the host the same way.
    ASSERT_EQ(std::raise(SIGHUP), 0);
    platform::RunLoop::main().pump();
    EXPECT_EQ(*seen, (std::vector<int>{SIGTERM, SIGINT, SIGHUP}));
  }
  // The block's end destroyed `signals`, which restores the handlers. A null new action makes
  // sigaction only read the current one.
  struct sigaction now {};
  ASSERT_EQ(sigaction(SIGTERM, nullptr, &now), 0);
  EXPECT_EQ(now.sa_handler, &marker);
  ASSERT_EQ(sigaction(SIGINT, nullptr, &now), 0);
  EXPECT_EQ(now.sa_handler, &marker);
  ASSERT_EQ(sigaction(SIGHUP, nullptr, &now), 0);
  EXPECT_EQ(now.sa_handler, &marker);
  // Handlers belong to the whole process, so without this `marker` would go on swallowing stop
  // signals after the test.
  sigaction(SIGTERM, &oldTerm, nullptr);
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGHUP, &oldHup, nullptr);
}

}  // namespace
