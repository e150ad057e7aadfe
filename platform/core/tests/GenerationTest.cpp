/*
 * Checks the tickets that tell whether an answer still belongs to the latest request. take()
 * starts a new request and makes earlier tickets stale, drop() makes the outstanding ones stale
 * without starting another, and current() lets several requests share one ticket. The cases run
 * these calls in different orders and then ask isCurrent() about tickets kept from before.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Generation.h"

namespace platform {
namespace {

using Ticket = Generation::Ticket;

TEST(GenerationTest, ATicketIsCurrentUntilAnotherRequestOrADrop) {
  // Each case: what happens after the first ticket is taken, and whether the
  // first ticket and the latest one are current afterwards.
  enum class Step { Nothing, Take, Drop, DropThenTake, TakeThenDrop };
  struct Case {
    const char* name;
    Step step;
    bool firstCurrent;
    bool latestCurrent;
  };
  const std::vector<Case> cases = {
      {"no other request", Step::Nothing, true, true},
      {"a newer request", Step::Take, false, true},
      {"called off", Step::Drop, false, false},
      {"called off, then asked again", Step::DropThenTake, false, true},
      {"asked again, then called off", Step::TakeThenDrop, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Generation generation;
    const Ticket first = generation.take();
    // Stays equal to first when the step takes no new ticket, so both checks below then ask about
    // the same one.
    Ticket latest = first;
    switch (c.step) {
      case Step::Nothing: break;
      case Step::Take: latest = generation.take(); break;
      case Step::Drop: generation.drop(); break;
      case Step::DropThenTake:
        generation.drop();
        latest = generation.take();
        break;
      case Step::TakeThenDrop:
        latest = generation.take();
        generation.drop();
        break;
    }
    EXPECT_EQ(generation.isCurrent(first), c.firstCurrent);
    // Differs from first only where a second take() ran. In the row that drops and then takes,
    // first stays stale while latest is current, so a new request does not revive an old one.
    EXPECT_EQ(generation.isCurrent(latest), c.latestCurrent);
  }
}

TEST(GenerationTest, ADefaultTicketIsNeverCurrentAndNoTicketComesBack) {
  Generation generation;
  // Asked before any ticket is given, when a counter still at its starting value could be mistaken
  // for a match.
  EXPECT_FALSE(generation.isCurrent(Ticket::Unset));
  EXPECT_FALSE(generation.isCurrent(Ticket{}));
  std::vector<Ticket> given;
  // Leaves four tickets that were each current once and then called off, so reuse after a drop
  // would show in the comparison below.
  for (int i = 0; i < 4; ++i) {
    given.push_back(generation.take());
    generation.drop();
  }
  const Ticket now = generation.take();
  EXPECT_TRUE(generation.isCurrent(now));
  for (Ticket old : given) {
    EXPECT_NE(old, now);  // a dropped ticket is never given again
    EXPECT_FALSE(generation.isCurrent(old));
  }
  // Repeated while a real ticket is current, since the first check ran with none given out.
  EXPECT_FALSE(generation.isCurrent(Ticket::Unset));
}

TEST(GenerationTest, RequestsSharingTheCurrentTicketAreCalledOffTogether) {
  Generation generation;
  const Ticket a = generation.current();
  // Unlike take(), asking for the current ticket does not make the earlier one stale, so a and b
  // are equal and both stay valid.
  const Ticket b = generation.current();
  EXPECT_EQ(a, b);
  EXPECT_TRUE(generation.isCurrent(a));
  generation.drop();
  EXPECT_FALSE(generation.isCurrent(a));
  EXPECT_FALSE(generation.isCurrent(b));
  // After a drop, current() hands out a different ticket that is valid at once, with no take() in
  // between.
  const Ticket later = generation.current();
  EXPECT_TRUE(generation.isCurrent(later));
  EXPECT_NE(later, a);
  EXPECT_FALSE(generation.isCurrent(Ticket::Unset));
}

}  // namespace
}  // namespace platform
