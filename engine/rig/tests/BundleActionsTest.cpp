// The running actions of one sample character: a final action recorded as the
// last one played (with the props it holds), its run reported to the player
// that registered itself, the cursor the character's pose follows, a walk
// planned to its target, and stop handing everything back.

#include "engine/foundation/EventType.h"
#include "engine/rig/BundleActions.h"
#include "engine/rig/StagePosition.h"
#include "engine/rig/tests/SampleFixture.h"
#include "platform/core/EventDispatcher.h"

using platform::Value;
using rigtest::SampleTest;
using tarvine::MxBundle;
using tarvine::Text;
namespace sg = samplegen;

namespace {

// Hears the reports of the character's runs.
class PlayerStandIn : public platform::EventDispatcher {
 public:
  void listen(const std::string& type) {
    addEventListener(type, platform::callable_fn(this, [this](platform::Event& e) {
                       heard.push_back(e.data().get("anim").str());
                       reporters.push_back(e.data().get("obj").as<MxBundle>().get());
                     }));
  }
  std::vector<std::string> heard;
  std::vector<const MxBundle*> reporters;
};

class BundleActionsTest : public SampleTest {
 protected:
  void SetUp() override {
    SampleTest::SetUp();
    b = character(sg::CHARACTER_IDS[0], 0, 100, 50);
    player = std::make_shared<PlayerStandIn>();
    player->listen("done");
    b->setConstraintValue("register_player", Value(player));
  }
  tarvine::AnimInfoRef action(const char* id) { return assets_->getAnimInfo(std::string(id)); }

  std::shared_ptr<MxBundle> b;
  std::shared_ptr<PlayerStandIn> player;
};

TEST_F(BundleActionsTest, AFinalActionIsRecordedFollowedAndReported) {
  auto lift = action(sg::FINAL_ACTION_ID);
  ASSERT_TRUE(lift);
  ASSERT_TRUE(lift->finality);
  tarvine::BundleActions& actions = b->actions();
  // Queued (a delay): the player hears of its end.
  actions.playAnim(lift, 5, Value(nullptr), Value("done"), Value(nullptr), 1);
  ASSERT_EQ(b->lasta().length(), 4);
  EXPECT_EQ(b->lasta().at(0).str(), sg::FINAL_ACTION_ID);
  EXPECT_EQ(b->lasta().at(1).toInt32(), 5);
  EXPECT_TRUE(b->lasta().at(2).isNull());
  EXPECT_EQ(actions.playQueue().size(), 1u);
  EXPECT_EQ(actions.waitQueue().count(lift.get()), 1u);
  // The action's own hold: the prop it carries.
  ASSERT_EQ(actions.holds().size(), 1u);
  EXPECT_TRUE(actions.getHoldInfo(actions.holds()[0]->alias));

  int frames = 0;
  bool followed = false;
  while (player->heard.empty() && frames < 120) {
    step(*b);
    followed = followed || b->curAnim() != nullptr;
    ++frames;
  }
  EXPECT_TRUE(followed);  // the character's pose followed a cursor of the run
  EXPECT_EQ(player->heard, std::vector<std::string>{sg::FINAL_ACTION_ID});
  EXPECT_EQ(player->reporters, std::vector<const MxBundle*>{b.get()});
  EXPECT_TRUE(actions.playQueue().empty());
  EXPECT_FALSE(b->isPlaying());
}

TEST_F(BundleActionsTest, AWalkIsPlannedToItsTargetAndStopHandsEverythingBack) {
  auto walk = action(sg::LOOPED_ACTION_ID);
  ASSERT_TRUE(walk);
  ASSERT_TRUE(walk->isMovable());
  tarvine::BundleActions& actions = b->actions();
  const double seconds =
      actions.playAnim(walk, 0, Value::map({{"x", Value(0.5)}, {"y", Value(0.1)}, {"z", Value(0)}}),
                       Value(nullptr), Value(nullptr), 0);
  EXPECT_GT(seconds, 0);
  EXPECT_TRUE(actions.isMoved());
  EXPECT_EQ(actions.moveAnim(), walk);
  const tarvine::MxPoint target = tarvine::StagePosition(0.5, 0.1, 0).pixels();
  EXPECT_EQ(actions.movePoint().x, target.x);
  EXPECT_EQ(actions.movePoint().y, target.y);
  for (int i = 0; i < 10; ++i) step(*b);
  EXPECT_NE(b->x(), 100);  // on its way
  EXPECT_FALSE(actions.timelineQueue().empty());

  actions.stop();
  EXPECT_TRUE(actions.timelineQueue().empty());
  EXPECT_TRUE(actions.animQueue().empty());
  EXPECT_TRUE(actions.waitQueue().empty());
  EXPECT_FALSE(actions.isMoved());
  const double x = b->x();
  for (int i = 0; i < 10; ++i) step(*b);
  EXPECT_EQ(b->x(), x);  // nothing moves it any more
}

}  // namespace
