// Sprite transforms: the display binding, the matrices written at draw,
// scaling and moves, pushed offsets, the logical parent and child list.

#include <cmath>

#include "engine/model/NullReferenceError.h"
#include "engine/rig/MxSprite.h"
#include "engine/rig/tests/RigFixture.h"
#include "platform/scene/Quad.h"
#include "platform/scene/Sprite.h"
#include "platform/scene/Stage.h"

using platform::Matrix;
using platform::Value;
using rigtest::RigTest;
using tarvine::MxSprite;

namespace {

class SpriteTransformTest : public RigTest {
 protected:
  // Gives the default pivot fraction (0.5, 0.5) a place in pixels, such as (50, 25) for a sprite
  // of 100 by 50.
  static std::shared_ptr<MxSprite> sized(double w, double h) {
    auto s = make<MxSprite>();
    s->setWidth(w);
    s->setHeight(h);
    s->setOriginalWidth(w);
    s->setOriginalHeight(h);
    return s;
  }
};

// The draw writes the finished matrix straight to the display object instead of going through its
// x, y, pivot, scale and rotation. Code that needs the drawn place must read the matrix, not those
// properties.
TEST_F(SpriteTransformTest, ANewSpriteDrawsAsAPureTranslation) {
  auto s = make<MxSprite>();
  EXPECT_EQ(s->scale(), 1);
  EXPECT_EQ(s->alpha(), 1);
  EXPECT_EQ(s->pivot(), platform::Point(0.5, 0.5));
  EXPECT_EQ(s->originalPivot(), platform::Point(0.5, 0.5));
  EXPECT_FALSE(s->enabled());
  EXPECT_TRUE(s->display()->touchable());  // the flag is left alone until enabled is set
  EXPECT_TRUE(std::dynamic_pointer_cast<platform::Sprite>(s->display()));
  for (Matrix* m : {&s->baseMatrix(), &s->scaleMatrix(), &s->reverseMatrix(), &s->calcMatrix()})
    EXPECT_TRUE(m->isIdentity());
  s->setX(12);
  s->setY(-7);
  s->draw(kFrame);
  expectMatrix(s->matrix(), 1, 0, 0, 1, 12, -7);
  expectMatrix(s->display()->transformationMatrix(), 1, 0, 0, 1, 12, -7);
  // The display object's own transform properties stay untouched.
  EXPECT_EQ(s->display()->x(), 0);
  EXPECT_EQ(s->display()->y(), 0);
  EXPECT_EQ(s->display()->pivotX(), 0);
  EXPECT_EQ(s->display()->pivotY(), 0);
  EXPECT_EQ(s->display()->scaleX(), 1);
  EXPECT_EQ(s->display()->rotation(), 0);
}

// The values are chosen so that the order shows. With the mirror before the scale, the origin
// would go to (5, 0), (5, 0), (10, 0), then turn to (0, 10) and end at (100, 60) instead of (100,
// 50).
TEST_F(SpriteTransformTest, TheFourMatricesComposeInOrderBeforeThePosition) {
  auto s = make<MxSprite>();
  s->baseMatrix().setTo(1, 0, 0, 1, 5, 0);       // base pose first
  s->scaleMatrix().setTo(2, 0, 0, 2, 0, 0);      // then the scale
  s->reverseMatrix().setTo(-1, 0, 0, 1, 10, 0);  // then the mirror
  s->calcMatrix().setTo(0, 1, -1, 0, 0, 0);      // then the key frame
  s->setX(100);
  s->setY(50);
  s->draw(kFrame);
  Matrix expected = s->baseMatrix();
  expected.concat(s->scaleMatrix());
  expected.concat(s->reverseMatrix());
  expected.concat(s->calcMatrix());
  expected.translate(100, 50);
  expectMatrix(s->matrix(), expected.a, expected.b, expected.c, expected.d, expected.tx, expected.ty);
  // The point (0, 0): base (5, 0), scaled (10, 0), mirrored (0, 0), turned (0, 0), moved (100, 50).
  platform::Point p = s->display()->transformationMatrix().transformPoint({0, 0});
  EXPECT_NEAR(p.x, 100, 1e-12);
  EXPECT_NEAR(p.y, 50, 1e-12);
}

TEST_F(SpriteTransformTest, ScaleTurnsAboutThePivotOrAGivenPoint) {
  auto s = sized(100, 50);
  // The pivot is (50, 25), so the translation is 50 * (1 - 2) = -50 and 25 * (1 - 2) = -25.
  s->setScale(2);
  expectMatrix(s->scaleMatrix(), 2, 0, 0, 2, -50, -25);
  s->scaleMatrix().tx = 99;  // marks whether the next set rebuilds it
  s->setScale(2);
  EXPECT_EQ(s->scaleMatrix().tx, 99);
  // Zooming multiplies the current scale: 2 * 1.5 = 3, then 3 * 0.5 = 1.5. Zooming in and out by
  // the same amount does not lead back to the start.
  s->zoomIn(0.5);
  EXPECT_EQ(s->scale(), 3);
  expectMatrix(s->scaleMatrix(), 3, 0, 0, 3, -100, -50);
  s->zoomOut(0.5);
  EXPECT_EQ(s->scale(), 1.5);

  auto t = make<MxSprite>();
  // The point is in pixels, so a sprite without a size can be scaled about it too: 10 * (1 - 2) =
  // -10.
  t->scaleTo(2, 10, 10);
  expectMatrix(t->scaleMatrix(), 2, 0, 0, 2, -10, -10);
  t->scaleMatrix().tx = 99;
  t->scaleTo(2, 0, 0);  // the same scale: the point is not used
  EXPECT_EQ(t->scaleMatrix().tx, 99);
}

// A depth step is 10 units: zIn(1) gives -10 and zOut(2) adds 20 to reach 10. moveTo takes x and y
// as fractions of the scene, 0.5 * 300 = 150 and 0.25 * 300 = 75, but z as it stands. The sprite
// is there at once although the last argument is 3.
TEST_F(SpriteTransformTest, DepthStepsAndScriptMovesUseTheUnits) {
  auto s = make<MxSprite>();
  s->zIn(1);
  EXPECT_EQ(s->z(), -10);
  s->zOut(2);
  EXPECT_EQ(s->z(), 10);
  EXPECT_EQ(s->curAnimFrame()->z, 10);  // the z setter writes the current key frame too
  s->moveTo(0.5, 0.25, 1, 3);
  EXPECT_EQ(s->x(), 150);
  EXPECT_EQ(s->y(), 75);
  EXPECT_EQ(s->z(), 1);
}

TEST_F(SpriteTransformTest, AScriptMoveTakesZeroForWhatItLeavesOutOrUndefined) {
  struct Row {
    const char* name;
    platform::ValueList args;
  };
  const Row rows[] = {
      {"left out", {Value(0.5), Value(0.25)}},
      {"undefined", {Value(0.5), Value(0.25), Value(), Value()}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto s = make<MxSprite>();
    // Puts z at 20 first, so the 0 checked below shows that a missing z is written as zero and
    // does not keep the old depth.
    s->zOut(2);
    EXPECT_TRUE(s->callMethod("moveTo", row.args).isUndefined());
    EXPECT_EQ(s->x(), 150);
    EXPECT_EQ(s->y(), 75);
    EXPECT_EQ(s->z(), 0);
  }
}

// Offsets are kept per key sprite and summed at draw: x is 10 + 3 - 1 = 12 and y is 10 + 4 + 1 =
// 15. With the first key gone they are 10 - 1 = 9 and 10 + 1 = 11. point() includes the offsets as
// well.
TEST_F(SpriteTransformTest, PushedOffsetsAddToThePositionAndLeaveWithTheirKey) {
  auto s = make<MxSprite>();
  auto k1 = make<MxSprite>();
  auto k2 = make<MxSprite>();
  s->setX(10);
  s->setY(10);
  s->passiveOffsets().put(k1.get()).make(3, 4);
  s->passiveOffsets().put(k2.get()).make(-1, 1);
  s->draw(kFrame);
  expectMatrix(s->matrix(), 1, 0, 0, 1, 12, 15);
  EXPECT_EQ(s->point().x, 12);
  EXPECT_EQ(s->point().y, 15);
  k1.reset();  // a key that is gone takes its offset with it
  s->draw(kFrame);
  expectMatrix(s->matrix(), 1, 0, 0, 1, 9, 11);
  // This is the sprite's own reset, not that of the pointer: it clears the position and the
  // remaining offset, although k2 is still alive.
  s->reset();
  s->draw(kFrame);
  expectMatrix(s->matrix(), 1, 0, 0, 1, 0, 0);
}

// The display is shown when exists, active and visible hold together. The tests of exists and
// active draw before they look, while setVisible, setAlpha and setEnabled write to the display
// object at once.
TEST_F(SpriteTransformTest, VisibilityExistsAndActiveDecideTheDisplayFlag) {
  auto s = make<MxSprite>();
  s->setExists(false);
  s->draw(kFrame);
  EXPECT_FALSE(s->display()->visible());
  s->setExists(true);
  s->draw(kFrame);
  EXPECT_TRUE(s->display()->visible());
  s->active = false;
  s->draw(kFrame);
  EXPECT_FALSE(s->display()->visible());
  s->active = true;
  s->setVisible(false);
  EXPECT_FALSE(s->display()->visible());  // written at once by the setter
  s->draw(kFrame);
  EXPECT_FALSE(s->display()->visible());
  s->setAlpha(0.25);
  EXPECT_EQ(s->display()->alpha(), 0.25);
  // A NaN is ignored and the last alpha stays.
  s->setAlpha(NAN);
  EXPECT_EQ(s->alpha(), 0.25);
  s->setEnabled(true);
  EXPECT_TRUE(s->display()->touchable());
  s->setEnabled(false);
  EXPECT_FALSE(s->display()->touchable());
}

// The flag rises when a size really changes and both sides are above zero, and the next preUpdate
// lowers it. Code that reacts to a new size must therefore read it before that call.
TEST_F(SpriteTransformTest, SizeSettersIgnoreNonPositiveAndRepeatedValues) {
  auto s = make<MxSprite>();
  s->preUpdate(kFrame);
  EXPECT_FALSE(s->sizeChanged);
  s->setWidth(0);
  s->setWidth(-3);
  EXPECT_EQ(s->width(), 0);
  s->setWidth(80);
  EXPECT_EQ(s->width(), 80);
  EXPECT_FALSE(s->sizeChanged);  // the height is still 0
  s->setHeight(20);
  EXPECT_TRUE(s->sizeChanged);
  s->preUpdate(kFrame);
  EXPECT_FALSE(s->sizeChanged);
  s->setWidth(80);
  EXPECT_FALSE(s->sizeChanged);
}

// The chain is a, b, c from the top. Taking itself, its child or its grandchild as parent would
// close a loop, so a refuses the three of them and keeps its null parent.
TEST_F(SpriteTransformTest, AParentCycleIsRefusedAndTheParentKept) {
  auto a = make<MxSprite>();
  auto b = make<MxSprite>();
  auto c = make<MxSprite>();
  a->addChildAA(b);
  b->addChildAA(c);
  EXPECT_EQ(c->parent(), b);
  for (const auto& bad : {a, b, c}) {
    try {
      a->setParent(bad);
      FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), MxSprite::CYCLE_ERROR);
    }
  }
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_THROW(c->addChildAA(a), std::invalid_argument);
  EXPECT_EQ(a->parent(), nullptr);
  // The refusal comes before the display list is touched, so no half-added child remains.
  EXPECT_EQ(std::dynamic_pointer_cast<platform::Sprite>(c->display())->numChildren(), 0);
}

// The order starts as c, a, b. Moving c to the top gives a, b, c; swapping a and c gives c, b, a;
// swapping places 0 and 1 gives b, c, a.
TEST_F(SpriteTransformTest, ChildOperationsMirrorOntoTheDisplayList) {
  auto holder = make<MxSprite>();
  holder->setContext(Value::map({{"name", "scope"}}));
  auto a = make<MxSprite>(), b = make<MxSprite>(), c = make<MxSprite>();
  Value own = Value::map();
  c->setContext(own);
  holder->addChildAA(a);
  holder->addChildAA(b);
  holder->addChildAtAA(c, 0);
  EXPECT_EQ(holder->getChildIndex(c.get()), 0);
  EXPECT_EQ(holder->getChildIndex(a.get()), 1);
  EXPECT_EQ(holder->getChildIndex(nullptr), -1);
  EXPECT_TRUE(a->context().sameReference(holder->context()));  // taken from the parent
  EXPECT_TRUE(c->context().sameReference(own));                // its own stays
  holder->setChildIndex(c.get(), 99);                          // past the end: to the top
  EXPECT_EQ(holder->getChildIndex(c.get()), 2);
  holder->swapChildren(a.get(), c.get());
  EXPECT_EQ(holder->getChildIndex(c.get()), 0);
  holder->swapChildrenAt(0, 1);
  EXPECT_EQ(holder->getChildIndex(b.get()), 0);
  // Held here so that the display object can still be examined after the removal, which disposes
  // it because of the true argument.
  auto display = b->display();
  holder->removeChildAA(b, true);
  EXPECT_EQ(b->parent(), nullptr);
  EXPECT_EQ(display->parent(), nullptr);
  EXPECT_TRUE(display->isDisposed());

  // A quad cannot hold children, so a sprite that shows one has no display list to add to.
  auto plain = make<MxSprite>(std::make_shared<platform::Quad>(10, 10));
  EXPECT_THROW(plain->addChildAA(a), tarvine::NullReferenceError);
}

// The replacement goes in at the old index, 2 of the five children, so the drawing order among its
// neighbours is kept. Later draws write their matrix to the new object.
TEST_F(SpriteTransformTest, AReplacedDisplayObjectTakesTheOldOnesPlace) {
  auto holder = std::make_shared<platform::Sprite>();
  for (int i = 0; i < 4; ++i) holder->addChild(std::make_shared<platform::Quad>(1, 1));
  auto s = make<MxSprite>();
  holder->addChildAt(s->display(), 2);
  auto old = s->display();
  auto replacement = std::make_shared<platform::Quad>(5, 5);
  s->setDisplay(replacement);
  EXPECT_EQ(holder->getChildIndex(replacement.get()), 2);
  EXPECT_EQ(old->parent(), nullptr);
  s->setX(3);
  s->draw(kFrame);
  expectMatrix(replacement->transformationMatrix(), 1, 0, 0, 1, 3, 0);
}

// The sprite is added, removed and added again; the second arrival on the stage does not run
// initialize once more.
TEST_F(SpriteTransformTest, InitializeRunsOnceWhenTheDisplayFirstReachesTheStage) {
  struct Counting : MxSprite {
    using MxSprite::MxSprite;
    void initialize() override { ++runs; }
    int runs = 0;
  };
  auto stage = std::make_shared<platform::Stage>(100, 100);
  auto s = make<Counting>();
  EXPECT_FALSE(s->isInitialized());
  stage->addChild(s->display());
  stage->removeChild(s->display());
  stage->addChild(s->display());
  EXPECT_TRUE(s->isInitialized());
  EXPECT_EQ(s->runs, 1);
  s->setX(10);
  s->draw(kFrame);
  // Without an argument the sprite's own origin is converted, and x 10 puts it at (10, 0) on the
  // stage.
  platform::Point global = s->localToGlobal();
  EXPECT_EQ(global, platform::Point(10, 0));
}

}  // namespace
