// The registry of process-wide instances and the test world built on it.

#include <gtest/gtest.h>

#include <string>

#include "platform/core/ProcessWide.h"
#include "platform/core/RunLoop.h"
#include "platform/core/tests/TestWorld.h"

namespace {

using platform::ProcessWide;

class ProcessWideTest : public platform::test::TestWorld {};

TEST_F(ProcessWideTest, ResetsRunLatestRegisteredFirstAndANameRegistersOnce) {
  // Static because the resets capture nothing and stay registered after a walk; it is cleared
  // first so that a repeated run starts empty.
  static std::string order;
  order.clear();
  ProcessWide::registerReset("test.lower", [] { order += "lower;"; });
  ProcessWide::registerReset("test.upper", [] { order += "upper;"; });
  ProcessWide::registerReset("test.lower", [] { order += "second lower;"; });
  ProcessWide::resetAll();
  // The second "test.lower" is ignored: the first callback keeps both its name and its place, so
  // it runs last.
  EXPECT_EQ(order, "upper;lower;");
}

TEST_F(ProcessWideTest, AResetThatMakesAnotherInstanceDoesNotDisturbTheWalk) {
  static int made = 0;
  made = 0;
  ProcessWide::registerReset("test.maker", [] { ProcessWide::registerReset("test.made", [] { ++made; }); });
  ProcessWide::resetAll();
  EXPECT_EQ(made, 0);  // registered during the walk: reset from the next one on
  ProcessWide::resetAll();
  // The second walk also runs "test.maker" again, but its name is already taken, so made rises by
  // just one.
  EXPECT_EQ(made, 1);
}

TEST_F(ProcessWideTest, TheWorldDropsWhatATestLeftOnTheMainLoop) {
  auto& loop = platform::RunLoop::main();
  int fired = 0;
  loop.setInterval(10, [&fired] { ++fired; });
  loop.addFrameHandler([&fired](double) { ++fired; });
  loop.post([&fired] { ++fired; });
  loop.advance(0);
  // Discards whatever advance(0) ran, so that only calls after the reset are counted.
  fired = 0;
  resetWorld();
  loop.advance(1000);
  EXPECT_EQ(fired, 0);
  // Reading exactly 1000 shows that the reset also set the clock back to 0.
  EXPECT_EQ(loop.now(), 1000);
  EXPECT_TRUE(loop.isManual());
}

}  // namespace
