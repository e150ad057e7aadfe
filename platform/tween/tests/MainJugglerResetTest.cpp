/*
 * Checks that a world reset empties the main juggler in place: the same object stays, the old
 * tween never completes, and a tween added later runs on the loop again.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Object.h"
#include "platform/core/tests/TestWorld.h"
#include "platform/tween/Juggler.h"

namespace {

using platform::Juggler;
using platform::RunLoop;

class MainJugglerResetTest : public platform::test::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    RunLoop::main().setFrameRate(60);
  }
};

TEST_F(MainJugglerResetTest, AResetDropsEveryTweenWithoutCompletingIt) {
  Juggler& juggler = Juggler::main();
  auto target = std::make_shared<platform::Object>();
  auto tween = std::make_shared<platform::Tween>(target, 1.0);
  int completed = 0;
  tween->onComplete([&completed] { ++completed; });
  juggler.add(tween);
  ASSERT_EQ(juggler.size(), 1u);

  resetWorld();
  RunLoop::main().setFrameRate(60);
  EXPECT_EQ(&Juggler::main(), &juggler);
  EXPECT_EQ(juggler.size(), 0u);
  // Twice the old tween's one second, so a tween that had survived the reset would have completed
  // by now.
  RunLoop::main().advance(2000);
  EXPECT_EQ(completed, 0);

  auto next = std::make_shared<platform::Tween>(target, 0.5);
  int nextCompleted = 0;
  next->onComplete([&nextCompleted] { ++nextCompleted; });
  juggler.add(next);
  // 600 ms covers the new tween's 500 ms.
  RunLoop::main().advance(600);
  EXPECT_EQ(nextCompleted, 1) << "the main juggler runs on the loop again after a reset";
}

}  // namespace
