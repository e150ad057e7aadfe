// The real-clock run(): an idle loop sleeps until the next due item and is
// woken by posts from other threads and by pollers' descriptors, never by
// polling on a short interval. These cases use a loop of their own on the
// real clock (what they check is the sleeping itself); each has a long
// guard timer so that a wake-up that never comes fails instead of hanging.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/core/RunLoop.h"

using namespace platform;

namespace {

constexpr double kGuardMs = 5000;

class RunLoopSleepTest : public ::testing::Test {
 protected:
  RunLoop loop;
  bool guardFired = false;
  void SetUp() override {
    loop.useRealClock();
    loop.setTimeout(kGuardMs, [this] {
      guardFired = true;
      loop.stop();
    });
  }
};

// The waiter is asked to sleep until the timer is due, once, not in slices.
TEST_F(RunLoopSleepTest, SleepsUntilTheNextTimer) {
  std::vector<int> waits;
  loop.setWaiter([&](const std::vector<int>&, int waitMs) {
    waits.push_back(waitMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
  });
  bool fired = false;
  loop.setTimeout(80, [&] {
    fired = true;
    loop.stop();
  });
  loop.run();
  EXPECT_TRUE(fired);
  EXPECT_FALSE(guardFired);
  ASSERT_FALSE(waits.empty());
  EXPECT_GT(waits.front(), 40);  // one sleep to the timer, not a 10 ms poll
  EXPECT_LE(waits.front(), 80);
  EXPECT_LE(waits.size(), 3u);
}

// Both ways of waking a sleeping loop, with the default waiter (poll): a post
// from another thread, and a poller's descriptor becoming readable.
TEST_F(RunLoopSleepTest, PostsFromThreadsAndPollerDescriptorsWakeIt) {
  struct Case {
    const char* name;
    bool byDescriptor;
  };
  for (const Case& c : {Case{"post from a thread", false}, Case{"poller descriptor", true}}) {
    SCOPED_TRACE(c.name);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    bool woken = false;
    auto pollerId = loop.addPoller(
        [&](int) {
          char byte = 0;
          if (c.byDescriptor && ::read(fds[0], &byte, 1) == 1) {
            woken = true;
            loop.stop();
          }
          return false;
        },
        c.byDescriptor ? fds[0] : -1);
    std::thread other([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      if (c.byDescriptor) {
        const char byte = 1;
        ASSERT_EQ(::write(fds[1], &byte, 1), 1);
      } else {
        loop.postFromThread([&] {
          woken = true;
          loop.stop();
        });
      }
    });
    loop.run();
    other.join();
    EXPECT_TRUE(woken);
    EXPECT_FALSE(guardFired);
    loop.removePoller(pollerId);
    ::close(fds[0]);
    ::close(fds[1]);
  }
}

// A poller with work in flight is turned again without the loop sleeping,
// given the time to the next due item (at most 10 ms) to wait in itself.
TEST_F(RunLoopSleepTest, ABusyPollerKeepsTheLoopAwake) {
  int sleeps = 0;
  loop.setWaiter([&](const std::vector<int>&, int) { ++sleeps; });
  std::vector<int> given;
  loop.addPoller([&](int waitMs) {
    given.push_back(waitMs);
    if (given.size() == 4) loop.stop();
    return given.size() < 4;
  });
  loop.run();
  EXPECT_EQ(sleeps, 0);
  ASSERT_EQ(given.size(), 4u);
  EXPECT_EQ(given[0], 0);
  for (size_t i = 1; i < given.size(); ++i) EXPECT_EQ(given[i], 10);
}

}  // namespace
