/*
 * Checks the scene graph without drawing: how objects join and leave a stage, how frame events
 * travel, and how child lists, transforms, hit tests and named properties behave. The fixture
 * gives each test a new stage and a main loop with a manual clock at 60 frames a second, so a
 * frame runs when a test calls advance on the loop or advanceTime on the stage. Event tests attach
 * listeners through record, which writes to one shared log; comparing that log with a full list
 * checks the order as well as the presence of events. It has to be cleared between steps, since it
 * otherwise keeps growing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/scene/Quad.h"
#include "platform/scene/Sprite.h"
#include "platform/scene/Stage.h"

using namespace platform;

namespace {

class SceneGraphTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The loop is reset before the stage is made, so that whatever the stage later registers goes
    // onto a clean loop.
    RunLoop::main().reset();
    RunLoop::main().useManualClock();
    RunLoop::main().setFrameRate(60);
    stage = std::make_shared<Stage>(400, 300, 0x202020);
  }
  void TearDown() override {
    // The stage is let go before the loop is reset, the reverse of the order in SetUp.
    stage.reset();
    RunLoop::main().reset();
  }
  // Records "name:type" for every event of the given types on obj.
  void record(const DisplayObjectRef& obj, std::initializer_list<const char*> types) {
    for (const char* t : types) {
      std::string type = t;
      // The object is captured as a raw pointer because it owns this listener: a shared pointer
      // would form a cycle and keep it alive for good. The name is read when the event arrives,
      // not when recording starts.
      obj->on(type, [this, obj = obj.get(), type](Event&) { log.push_back(obj->name() + ":" + type); });
    }
  }
  static SpriteRef named(const std::string& n) {
    auto s = std::make_shared<Sprite>();
    s->setName(n);
    return s;
  }

  StageRef stage;
  std::vector<std::string> log;
};

TEST_F(SceneGraphTest, AddedToStageReachesWholeSubtreeOnEveryAttach) {
  auto a = named("a"), b = named("b"), c = named("c");
  a->addChild(b);
  b->addChild(c);
  // Recording starts before anything is attached, so the very first arrival is logged too.
  for (auto& o : {a, b, c}) record(o, {"addedToStage", "removedFromStage"});
  stage->addChild(a);
  EXPECT_EQ(log, (std::vector<std::string>{"a:addedToStage", "b:addedToStage", "c:addedToStage"}));
  log.clear();
  // Only a leaves its parent; b and c stay below it and hear of the removal through it, parent
  // before child.
  a->removeFromParent();
  EXPECT_EQ(log,
            (std::vector<std::string>{"a:removedFromStage", "b:removedFromStage", "c:removedFromStage"}));
  log.clear();
  // Attaching off-stage sends nothing; attaching the holder later does.
  auto holder = named("holder");
  holder->addChild(a);
  EXPECT_TRUE(log.empty());
  stage->addChild(holder);
  EXPECT_EQ(log, (std::vector<std::string>{"a:addedToStage", "b:addedToStage", "c:addedToStage"}));
  EXPECT_EQ(c->stage(), stage.get());
  // The root is the topmost object below the stage, so it is now the holder and no longer a.
  EXPECT_EQ(c->root(), holder.get());
}

TEST_F(SceneGraphTest, EnterFrameFollowsArrivalOrderAndRejoinsAtTheEnd) {
  auto a = named("a"), b = named("b"), c = named("c");
  stage->setName("stage");
  // b is attached first although it is drawn last.
  stage->addChild(b);
  // Index 0 draws a behind b, yet a arrived later and so hears the frame after b. Drawing order
  // and event order are separate.
  stage->addChildAt(a, 0);
  stage->addChild(c);
  for (auto& o : {DisplayObjectRef(stage), DisplayObjectRef(a), DisplayObjectRef(b), DisplayObjectRef(c)})
    record(o, {"enterFrame"});
  // At 60 frames a second this is the length of exactly one frame.
  RunLoop::main().advance(1000.0 / 60);
  EXPECT_EQ(log,
            (std::vector<std::string>{"stage:enterFrame", "b:enterFrame", "a:enterFrame", "c:enterFrame"}));
  log.clear();
  // b leaves and returns: it now comes last. Objects off the stage hear nothing.
  b->removeFromParent();
  RunLoop::main().advance(1000.0 / 60);
  EXPECT_EQ(log, (std::vector<std::string>{"stage:enterFrame", "a:enterFrame", "c:enterFrame"}));
  log.clear();
  // Coming back at the front of the child list does not win back the old place: b is told last, as
  // the newest arrival.
  stage->addChildAt(b, 0);
  RunLoop::main().advance(1000.0 / 60);
  EXPECT_EQ(log,
            (std::vector<std::string>{"stage:enterFrame", "a:enterFrame", "c:enterFrame", "b:enterFrame"}));
}

TEST_F(SceneGraphTest, EnterFrameCarriesPassedSecondsAndFixesReceiversFirst) {
  auto a = named("a"), b = named("b");
  stage->addChild(a);
  stage->addChild(b);
  std::vector<double> passed;
  int bCalls = 0;
  a->on("enterFrame", [&](Event& e) {
    passed.push_back(e.data().toNumber());
    // This runs again in the later frames, when b no longer has a parent, so removing an object
    // twice has to be harmless.
    b->removeFromParent();  // taken off the stage before its turn: b gets none of this frame
  });
  b->on("enterFrame", [&](Event&) { ++bCalls; });
  RunLoop::main().setFrameRate(25);
  // At 25 frames a second one frame lasts 40 ms, which reaches the listener as 0.04 seconds.
  RunLoop::main().advance(40);
  ASSERT_EQ(passed.size(), 1u);
  EXPECT_NEAR(passed[0], 0.04, 1e-9);
  EXPECT_EQ(bCalls, 0);
  RunLoop::main().advance(40);
  EXPECT_EQ(bCalls, 0);
  // A stopped stage sends no frames; advanceTime drives one by hand.
  stage->stop();
  RunLoop::main().advance(200);
  // The 200 ms would have held five more frames. The count stays at the two from before the stop.
  EXPECT_EQ(passed.size(), 2u);
  stage->advanceTime(0.5);
  EXPECT_DOUBLE_EQ(passed.back(), 0.5);
}

// A stage starts its frame handler once something arrives on it. Stages made
// and dropped without a frame ever running (a reader that draws once and
// lets go) leave no entry behind on the main loop, and no memory kept by one.
TEST_F(SceneGraphTest, DroppedStagesLeaveNoFrameHandlerBehind) {
  auto kept = std::make_shared<Stage>(10, 10, 0);
  kept->addChild(std::make_shared<Quad>(1, 1));
  // Counted after the kept stage received its child, so its own handler is already part of the
  // number.
  const std::size_t before = RunLoop::main().frameHandlerCount();
  for (int i = 0; i < 2000; ++i) {
    auto stage = std::make_shared<Stage>(10, 10, 0);
    stage->addChild(std::make_shared<Quad>(1, 1));
    // One extra entry is allowed for the stage alive in this round. If dropped stages left theirs
    // behind, the count would climb past this bound within a few rounds.
    ASSERT_LE(RunLoop::main().frameHandlerCount(), before + 1);
  }
  int frames = 0;
  kept->addEventListener(scene_event::ENTER_FRAME, Listener::function([&](Event&) { ++frames; }));
  RunLoop::main().advance(1000.0 / 60);
  // The kept stage must still get its frame, so clearing up after the others may not take its
  // handler along.
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(RunLoop::main().frameHandlerCount(), before);
}

TEST_F(SceneGraphTest, ChildOperationsAndErrors) {
  auto p = named("p");
  auto a = named("a"), b = named("b"), c = named("c");
  p->addChild(a);
  p->addChild(b);
  // The list is now a, c, b. The swap below makes it b, c, a, and moving b to index 2 gives c, a,
  // b.
  p->addChildAt(c, 1);
  EXPECT_EQ(p->getChildIndex(c.get()), 1);
  // Negative indices count from the end, so -1 is the last child.
  EXPECT_EQ(p->getChildAt(-1), b);
  EXPECT_EQ(p->getChildByName("a"), a);
  p->swapChildren(a.get(), b.get());
  EXPECT_EQ(p->getChildAt(0), b);
  p->setChildIndex(b.get(), 2);
  EXPECT_EQ(p->getChildAt(2), b);
  EXPECT_THROW(p->getChildAt(3), std::out_of_range);
  EXPECT_THROW(p->addChildAt(named("x"), 5), std::out_of_range);
  // p is already the parent of a, so this would close a loop in the tree; adding an object to
  // itself is refused for the same reason.
  EXPECT_THROW(a->addChild(p), std::invalid_argument);
  EXPECT_THROW(p->addChild(p), std::invalid_argument);
  // Adding to another parent moves the child.
  auto q = named("q");
  q->addChild(a);
  EXPECT_EQ(a->parent(), q.get());
  // Two are left after a moved away, which also shows that the refused calls above added nothing
  // to p.
  EXPECT_EQ(p->numChildren(), 2);
  EXPECT_TRUE(q->contains(a.get()));
  EXPECT_FALSE(p->contains(a.get()));
  p->removeChildren();
  EXPECT_EQ(p->numChildren(), 0);
  EXPECT_EQ(b->parent(), nullptr);
}

TEST_F(SceneGraphTest, DisposeFreesChildrenAndListenersAndParentsOwnChildren) {
  auto p = named("p");
  std::weak_ptr<Sprite> weakChild;
  {
    // The inner block ends the test's own reference, so from then on p alone keeps the child
    // alive.
    auto child = named("child");
    weakChild = child;
    child->on("foo", [](Event&) {});
    p->addChild(child);
  }
  ASSERT_FALSE(weakChild.expired());  // the parent owns it
  p->dispose();
  // Disposing clears the child but does not free it: p still holds it, which is why it can be
  // reached here. It goes away once p itself is released.
  EXPECT_TRUE(weakChild.lock()->isDisposed());
  EXPECT_FALSE(weakChild.lock()->hasEventListener("foo"));
  p.reset();
  EXPECT_TRUE(weakChild.expired());
}

TEST_F(SceneGraphTest, TransformsBoundsAndCoordinateConversion) {
  auto holder = named("holder");
  holder->setPosition(100, 50);
  holder->setScaleX(2);
  holder->setScaleY(2);
  auto q = std::make_shared<Quad>(20, 10, 0xff0000);
  q->setPosition(5, 5);
  holder->addChild(q);
  stage->addChild(holder);

  Rectangle b = q->getBounds(stage.get());
  // The holder's scale applies to the offset too: 100 + 2 * 5 = 110 and 50 + 2 * 5 = 60, with the
  // size doubled to 40x20.
  EXPECT_EQ(b, Rectangle(110, 60, 40, 20));
  EXPECT_EQ(q->getBounds(holder.get()), Rectangle(5, 5, 20, 10));
  // Going the other way undoes both transforms and gives the quad's own untransformed box.
  EXPECT_EQ(holder->getBounds(q.get()), Rectangle(0, 0, 20, 10));
  Point g = q->localToGlobal({10, 5});
  EXPECT_DOUBLE_EQ(g.x, 130);
  EXPECT_DOUBLE_EQ(g.y, 70);
  Point l = q->globalToLocal({130, 70});
  EXPECT_DOUBLE_EQ(l.x, 10);
  EXPECT_DOUBLE_EQ(l.y, 5);

  // Rotation about a pivot: a quarter turn about the centre keeps the centre.
  q->setPivotX(10);
  q->setPivotY(5);
  // The pivot (10, 5) sits at the quad's position (5, 5). Turned, the 20x10 box measures 10x20
  // around that point, so it spans x from 0 to 10 and y from -5 to 15.
  q->setRotation(std::numbers::pi / 2);
  Rectangle r = q->getBounds(holder.get());
  EXPECT_NEAR(r.x, 0, 1e-9);
  EXPECT_NEAR(r.y, -5, 1e-9);
  EXPECT_NEAR(r.width, 10, 1e-9);
  EXPECT_NEAR(r.height, 20, 1e-9);
  // Angles are normalised.
  q->setRotation(3 * std::numbers::pi);
  EXPECT_NEAR(q->rotation(), std::numbers::pi, 1e-9);

  // width/height setters change the scale.
  auto s = std::make_shared<Quad>(50, 25);
  s->setWidth(100);
  s->setHeight(100);
  EXPECT_DOUBLE_EQ(s->scaleX(), 2);
  EXPECT_DOUBLE_EQ(s->scaleY(), 4);
  EXPECT_DOUBLE_EQ(s->width(), 100);

  // A matrix set directly is kept and decomposed.
  Matrix m;
  m.scale(2, 3);
  // Scaling before rotating keeps the matrix free of skew, so it can be split back into exactly
  // these scales and this angle.
  m.rotate(0.5);
  m.translate(7, 8);
  s->setTransformationMatrix(m);
  EXPECT_NEAR(s->scaleX(), 2, 1e-9);
  EXPECT_NEAR(s->scaleY(), 3, 1e-9);
  EXPECT_NEAR(s->rotation(), 0.5, 1e-9);
  EXPECT_EQ(s->transformationMatrix(), m);
  // Writing the same x must not rebuild the matrix from its parts, since rounding could then break
  // the exact comparison below.
  s->setX(s->x());  // unchanged values keep the matrix
  EXPECT_EQ(s->transformationMatrix(), m);
}

// In stage coordinates back covers 10 to 110 and front covers 35 to 85 on both axes, because the
// group is shifted by 10. The point (50, 50), used by most rows, is therefore (40, 40) in the
// group and (15, 15) in front.
TEST_F(SceneGraphTest, HitTestRespectsVisibilityTouchabilityMaskClipAndTouchGroup) {
  auto group = named("group");
  auto back = std::make_shared<Quad>(100, 100);
  auto front = std::make_shared<Quad>(50, 50);
  front->setPosition(25, 25);
  group->addChild(back);
  group->addChild(front);
  group->setPosition(10, 10);
  stage->addChild(group);

  struct Case {
    const char* what;
    // Runs just before its row is checked, not while the table is built, so rows can alter the
    // same objects without disturbing one another.
    std::function<void()> setup;
    Point at;
    DisplayObject* expect;
  };
  std::vector<Case> cases = {
      {"front on top", [] {}, {50, 50}, front.get()},
      {"back outside front", [] {}, {15, 15}, back.get()},
      {"outside everything", [] {}, {200, 200}, stage.get()},
      {"outside the stage", [] {}, {500, 50}, nullptr},
      {"invisible front", [&] { front->setVisible(false); }, {50, 50}, back.get()},
      {"untouchable front", [&] { front->setTouchable(false); }, {50, 50}, back.get()},
      {"untouchable group", [&] { group->setTouchable(false); }, {50, 50}, stage.get()},
      {"touch group", [&] { group->setTouchGroup(true); }, {50, 50}, group.get()},
      {"clip excludes", [&] { group->setClipRect(Rectangle(0, 0, 20, 20)); }, {50, 50}, stage.get()},
      {"clip includes", [&] { group->setClipRect(Rectangle(0, 0, 50, 50)); }, {50, 50}, front.get()},
      {"mask misses",
       [&] {
         // The point is (15, 15) in front's coordinates, beyond this 10x10 mask, so the hit falls
         // through to back.
         auto m = std::make_shared<Quad>(10, 10);
         front->setMask(m);
       },
       {50, 50},
       back.get()},
      {"edges: right edge is outside", [] {}, {110, 50}, stage.get()},
      {"edges: left edge is inside", [] {}, {10, 50}, back.get()},
  };
  for (auto& c : cases) {
    // Everything a row may alter is put back first, which makes the rows independent of their
    // order. A row that changes another property needs its reset added here.
    front->setVisible(true);
    front->setTouchable(true);
    front->setMask(nullptr);
    group->setTouchable(true);
    group->setTouchGroup(false);
    group->setClipRect(std::nullopt);
    c.setup();
    EXPECT_EQ(stage->hitTest(c.at, true), c.expect) << c.what;
  }
  // Without forTouch, an untouchable object is still hit.
  front->setTouchable(false);
  EXPECT_EQ(stage->hitTest({50, 50}, false), front.get());
  // A zero scale makes an object unhittable.
  front->setTouchable(true);
  // A zero scale leaves no area and no inverse matrix to bring the point into front's coordinates,
  // so the search goes on to back.
  front->setScaleX(0);
  EXPECT_EQ(stage->hitTest({50, 50}, true), back.get());
}

TEST_F(SceneGraphTest, ReflectedPropertiesByName) {
  auto q = std::make_shared<Quad>(10, 10);
  q->setProperty("x", Value("12.5"));
  // The text "false" has to be read as a boolean; treating it as a non-empty string would give
  // true.
  q->setProperty("visible", Value("false"));
  // Width is set through the scale, as with the direct setter: 40 over the original 10 gives 4,
  // and the height is left alone.
  q->setProperty("width", Value(40));
  EXPECT_DOUBLE_EQ(q->x(), 12.5);
  EXPECT_FALSE(q->visible());
  EXPECT_DOUBLE_EQ(q->scaleX(), 4);
  EXPECT_EQ(q->getProperty("height").toNumber(), 10);
  EXPECT_TRUE(q->hasProperty("alpha"));
  EXPECT_TRUE(q->hasProperty("color"));
}

}  // namespace
