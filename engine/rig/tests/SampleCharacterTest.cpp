// The sample characters fetched from the loopback stand-in: assembled at
// every facing (mirrors included), playing the sample actions frame by
// frame, holding the prop, reporting the end of an action, walking, and
// drawn by the platform renderer against reference pictures.

#include <cmath>

#include "engine/foundation/EventType.h"
#include "engine/rig/tests/SampleFixture.h"
#include "platform/core/EventDispatcher.h"

using platform::Value;
using rigtest::SampleTest;
using tarvine::MxBundle;
using tarvine::MxPart;
using tarvine::Text;
namespace sg = samplegen;

namespace {

class SampleCharacterTest : public SampleTest {
 protected:
  static MxPart* part(MxBundle& b, const char* alias) {
    return dynamic_cast<MxPart*>(b.getChildByAlias(Text(alias)).get());
  }
  // Where a slot of a part lies in the character's own space (the part's
  // drawn matrix applied to the slot's anchor in the image).
  static platform::Point slotInCharacter(MxPart& p, const std::string& slotId) {
    auto slot = p.getCurCellSlotById(slotId);
    EXPECT_TRUE(slot) << slotId;
    if (!slot) return {};
    const auto& cell = *p.getCurCell();
    double ax = cell.originalWidth * slot->point().x - cell.ox;
    double ay = cell.originalHeight * slot->point().y - cell.oy;
    if (p.getCurFacing()->reverse) ax = cell.width - ax;
    // The anchor lies in the upright, mirrored cell: back into the image, then drawn.
    platform::Matrix toCell = p.baseMatrix();
    toCell.concat(p.reverseMatrix());
    toCell.invert();
    return p.matrix().transformPoint(toCell.transformPoint(platform::Point(ax, ay)));
  }
};

TEST_F(SampleCharacterTest, AssemblesAtEveryFacingWithEachPlugOnItsSocket) {
  auto b = character(sg::CHARACTER_IDS[0], 0);
  ASSERT_TRUE(b->rootPart);
  EXPECT_EQ(b->rootPart->alias(), Text("body"));
  ASSERT_EQ(b->calcOrder().size(), sg::PART_ALIASES.size());
  EXPECT_EQ(b->rootPart->hFacingtab, (std::vector<int>{0, 45, 90, 135, 180, 225, 270, 315}));
  for (int facing : {0, 45, 90, 135, 180, 225, 270, 315}) {
    b->facing(facing);
    EXPECT_EQ(b->f(), facing);
    EXPECT_EQ(b->reverse(), facing > 180);
    step(*b);
    for (const auto& [plug, socket, slot] : std::vector<std::tuple<const char*, const char*, const char*>>{
             {"head", "body", "neck"}, {"armL", "body", "shoulderL"}, {"armR", "body", "shoulderR"},
             {"legs", "body", "hip"}}) {
      MxPart* child = part(*b, plug);
      MxPart* holder = part(*b, socket);
      ASSERT_TRUE(child && holder);
      EXPECT_TRUE(child->exists()) << plug << " at " << facing;
      platform::Point a = slotInCharacter(*child, slot), p = slotInCharacter(*holder, slot);
      EXPECT_NEAR(a.x, p.x, 0.01) << plug << " at " << facing;
      EXPECT_NEAR(a.y, p.y, 0.01) << plug << " at " << facing;
    }
    // The face is pasted onto the head's anchor.
    MxPart* face = part(*b, "face");
    MxPart* head = part(*b, "head");
    platform::Point anchor = slotInCharacter(*head, "#head"), pasted = slotInCharacter(*face, "#head");
    EXPECT_NEAR(anchor.x, pasted.x, 0.01) << facing;
    EXPECT_NEAR(anchor.y, pasted.y, 0.01) << facing;
    EXPECT_GT(b->width(), 0);
    EXPECT_GT(b->height(), 0);
  }
}

}  // namespace

namespace {

TEST_F(SampleCharacterTest, DrawsEveryFacing) {
  auto stage = std::make_shared<platform::Stage>(640, 360, 0xDDE6EE);
  stage->stop();
  auto scene = tarvine::MxScene::defaultScene(assets_, 0xFFFFFFFF);
  stage->addChild(scene->display());
  int i = 0;
  for (int facing : {0, 45, 90, 135, 180, 225, 270, 315}) {
    auto b = character(sg::CHARACTER_IDS[i % 2], facing);
    scene->addBundle(Value(b), (10 + 78 * i) / 600.0, 20 / 600.0, 0, 0.5);
    ++i;
  }
  step(*scene);
  auto picture = stage->drawToBitmapData(nullptr, false);
  expectPicture(*picture, "sample-facings.png");
}

}  // namespace

namespace {

// Records what a player would hear: "animComplete" events, their action id
// and the character they came from. The character is kept by address only:
// it holds this listener under "register_player", so holding it back would
// make a cycle that outlives the test.
class Listener : public platform::EventDispatcher {
 public:
  struct Heard {
    std::string anim;
    const MxBundle* obj;
  };
  void attach() {
    addEventListener(tarvine::EventType::TYPE_ANIM_COMPLETE, platform::callable_fn(this, [this](platform::Event& e) {
                       heard.push_back({e.data().get("anim").str(), e.data().get("obj").as<MxBundle>().get()});
                     }));
  }
  std::vector<Heard> heard;
};

TEST_F(SampleCharacterTest, PlaysTheWalkFrameByFrameAndWalksToItsTarget) {
  auto b = character(sg::CHARACTER_IDS[0], 90);
  auto player = std::make_shared<Listener>();
  player->attach();
  b->setConstraintValue("register_player", Value(player));
  const double height = b->originalHeight();
  ASSERT_GT(height, 0);
  // Target x 0.2 of the scene unit (600): 120 pixels away; one run (1 s) covers 0.2 heights.
  double walk = b->iPlay(Text(sg::LOOPED_ACTION_ID), 5, Value::map({{"x", 0.2}, {"y", 0}, {"z", 0}}), Value(), 1);
  const double expected = std::floor(120 / (0.2 * height) * 1 * 1000) / 1000;
  EXPECT_DOUBLE_EQ(walk, expected);
  EXPECT_TRUE(b->isPlaying());
  EXPECT_DOUBLE_EQ(b->actions().movePoint().x, 120);

  MxPart* armL = part(*b, "armL");
  MxPart* body = part(*b, "body");
  MxPart* head = part(*b, "head");
  int frames = 0;
  double lastX = b->x();
  while (player->heard.empty() && frames < 60 * 10) {
    step(*b);
    ++frames;
    EXPECT_GE(b->x(), lastX);  // never backwards
    lastX = b->x();
    if (frames == 15) {
      EXPECT_DOUBLE_EQ(armL->curAnimFrame()->chamferX, 20);
    }
    if (frames == 30) {
      EXPECT_DOUBLE_EQ(armL->curAnimFrame()->chamferX, -20);
    }
    if (frames == 20) {
      EXPECT_EQ(head->getCurCell()->id, Text("2"));
    }
    if (frames == 27) {
      EXPECT_EQ(head->getCurCell()->id, Text("3"));  // the blink
    }
    // The arm turns about its shoulder: the joint stays on the body's socket.
    platform::Point a = slotInCharacter(*armL, "shoulderL"), p = slotInCharacter(*body, "shoulderL");
    EXPECT_NEAR(a.x, p.x, 0.01) << frames;
    EXPECT_NEAR(a.y, p.y, 0.01) << frames;
  }
  ASSERT_EQ(player->heard.size(), 1u);
  EXPECT_EQ(player->heard[0].anim, sg::LOOPED_ACTION_ID);
  EXPECT_EQ(player->heard[0].obj, b.get());
  EXPECT_NEAR(b->x(), 120, 0.01);
  EXPECT_NEAR(frames / 60.0, expected, 2.0 / 60);
  EXPECT_FALSE(b->isPlaying());
  EXPECT_FALSE(b->actions().isMoved());
  // The walk is over: the action stops with it.
  for (int i = 0; i < 40; ++i) step(*b);
  EXPECT_NEAR(b->x(), 120, 0.01);
  EXPECT_TRUE(b->actions().timelineQueue().empty());
  EXPECT_EQ(player->heard.size(), 1u);
}

TEST_F(SampleCharacterTest, TheLiftHoldsThePropAndReportsItsEnd) {
  auto b = character(sg::CHARACTER_IDS[0], 0, 100, 50);
  auto player = std::make_shared<Listener>();
  player->attach();
  b->setConstraintValue("register_player", Value(player));
  b->iPlay(Text(sg::FINAL_ACTION_ID), 5, Value(), Value(), 2.5);
  EXPECT_TRUE(b->isPlaying());
  auto prop = std::dynamic_pointer_cast<MxBundle>(b->getChildByAlias(Text("H1")));
  ASSERT_TRUE(prop);
  EXPECT_EQ(prop->id(), Text(sg::PROP_ID));
  ASSERT_EQ(b->holds().size(), 1u);
  EXPECT_FALSE(prop->visible());  // until the action's track shows it

  MxPart* armR = part(*b, "armR");
  int frames = 0;
  while (player->heard.empty() && frames < 120) {
    step(*b);
    ++frames;
  }
  EXPECT_EQ(frames, 30);  // 10 + 20 key frames at 60 a second
  ASSERT_EQ(player->heard.size(), 1u);
  EXPECT_EQ(player->heard[0].anim, sg::FINAL_ACTION_ID);
  EXPECT_FALSE(b->isPlaying());
  EXPECT_DOUBLE_EQ(armR->curAnimFrame()->chamferX, -150);
  EXPECT_TRUE(prop->visible());
  EXPECT_TRUE(prop->exists());
  ASSERT_TRUE(armR->holdInfo());
  EXPECT_EQ(armR->holdInfo()->target.lock(), prop);

  // The prop's hold point (centre x, a tenth down) lies on the arm's shoulder joint.
  double hx = prop->originalWidth() * 0.5, hy = prop->originalHeight() * 0.1;
  platform::Point joint = slotInCharacter(*armR, "shoulderR");
  platform::Point held = prop->matrix().transformPoint(
      platform::Point(std::floor(hx * 10000) / 10000, std::floor(hy * 10000) / 10000));
  EXPECT_NEAR(held.x, joint.x, 0.05);
  EXPECT_NEAR(held.y, joint.y, 0.05);
  // The character stood still: the final action starts where it stood.
  EXPECT_EQ(b->x(), 100);
  EXPECT_EQ(b->y(), 50);
}

TEST_F(SampleCharacterTest, ThePerspectiveOfTheSampleScene) {
  auto scene = tarvine::MxScene::defaultScene(assets_, 0xFFFFFFFF);
  auto b = scene->addBundle(Value(sg::CHARACTER_IDS[0]), 0.3, 0.6, 0, 1);
  ASSERT_TRUE(b);
  auto camera = tarvine::MxCamera::instance();
  step(*scene);
  EXPECT_EQ(b->cameraScale(), 1);  // camera z 40, focal 20
  camera->setZ(60);
  step(*scene);
  EXPECT_EQ(b->cameraScale(), 0.499);
  camera->setZ(20);  // on the focal plane: the last scale stays, the character hides
  step(*scene);
  EXPECT_EQ(b->cameraScale(), 0.499);
  EXPECT_FALSE(b->active);
  EXPECT_FALSE(b->display()->visible());
}

TEST_F(SampleCharacterTest, DrawsTheLiftAndTheWalk) {
  auto stage = std::make_shared<platform::Stage>(640, 360, 0xDDE6EE);
  stage->stop();
  auto scene = tarvine::MxScene::defaultScene(assets_, 0xFFFFFFFF);
  stage->addChild(scene->display());
  auto lifter = scene->addBundle(Value(sg::CHARACTER_IDS[0]), 0.1, 0.1, 0, 0.8);
  auto walker = scene->addBundle(Value(sg::CHARACTER_IDS[1]), 0.6, 0.1, 0, 0.8);
  lifter->facing(45);
  walker->facing(270);
  lifter->play(Text(sg::FINAL_ACTION_ID));
  walker->play(Text(sg::LOOPED_ACTION_ID));
  for (int i = 0; i < 20; ++i) step(*scene);
  expectPicture(*stage->drawToBitmapData(nullptr, false), "sample-actions.png");
}

// The parts an action's tracks go to are found once; a member list that
// changes between rounds is looked at again, so a part taken away gets no
// cursor of a later round and a part put back gets one.
TEST_F(SampleCharacterTest, ARoundOfALoopedActionPlaysOnTheMembersOfThatRound) {
  auto b = character(sg::CHARACTER_IDS[1], 90);
  b->play(Text(sg::LOOPED_ACTION_ID));
  ASSERT_FALSE(part(*b, "armL")->animQueue.empty());
  auto rounds = [&](int n) {
    for (int i = 0; i < n * 90; ++i) step(*b);
  };
  rounds(2);
  auto armL = std::dynamic_pointer_cast<MxPart>(b->removePartByAlias(Text("armL")));
  ASSERT_TRUE(armL);
  EXPECT_TRUE(armL->animQueue.empty());
  rounds(3);
  EXPECT_TRUE(armL->animQueue.empty());  // no round reached the part that left
  EXPECT_FALSE(part(*b, "armR")->animQueue.empty());
  b->addChild(armL);
  rounds(3);
  EXPECT_FALSE(armL->animQueue.empty());  // back among the members, back in the rounds
}

// A looped action keeps its next round pending on its timeline with the
// timeline itself among the call's arguments; a character that is destroyed
// or stopped must not leave such a call on the timelines it gives back.
TEST_F(SampleCharacterTest, TimelinesGivenBackHoldNoPendingCall) {
  auto scene = tarvine::MxScene::defaultScene(assets_, 0xFFFFFFFF);
  for (bool destroy : {true, false}) {
    auto walker = scene->addBundle(Value(sg::CHARACTER_IDS[1]), 0.6, 0.1, 0, 0.8);
    ASSERT_TRUE(walker);
    walker->play(Text(sg::LOOPED_ACTION_ID));
    auto pending = [&] {
      for (const auto& t : walker->actions().timelineQueue())
        if (t->hasPendingCall()) return true;
      return false;
    };
    for (int i = 0; i < 600 && !pending(); ++i) step(*scene);
    ASSERT_TRUE(pending()) << "the walk schedules its next round";
    std::vector<tarvine::AnimTimelineRef> given = walker->actions().timelineQueue();
    if (destroy) scene->delBundle(walker);
    else walker->stopAction();
    EXPECT_TRUE(walker->actions().timelineQueue().empty());
    for (const auto& t : given) {
      EXPECT_TRUE(t->finality());
      EXPECT_FALSE(t->hasPendingCall()) << (destroy ? "destroyed" : "stopped");
    }
    if (!destroy) scene->delBundle(walker);
  }
}

}  // namespace
