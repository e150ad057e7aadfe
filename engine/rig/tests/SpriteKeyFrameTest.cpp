// Posing sprites with key frames: the frame-to-matrix rule (pivots cut to
// four decimals, scale before rotation or skew), positions applied once,
// pushed offsets, timed poses on the sprite's own cursor.

#include <cmath>

#include "engine/rig/MxSprite.h"
#include "engine/rig/tests/RigFixture.h"

using platform::Matrix;
using platform::Value;
using rigtest::RigTest;
using tarvine::AnimFrameInfo;
using tarvine::MxSprite;

namespace {

// Sets the inherited mirror flag directly, so the tests can pose a mirrored sprite without the
// steps that normally lead there.
class Mirrored : public MxSprite {
 public:
  using MxSprite::MxSprite;
  void mirror(bool on) { _reverse = on; }
};

class SpriteKeyFrameTest : public RigTest {
 protected:
  // Sets the current and the original size alike. Pivots are fractions of the size, so a sprite
  // without one would be posed about its origin.
  template <class T = MxSprite>
  static std::shared_ptr<T> sized(double w, double h) {
    auto s = make<T>();
    s->setWidth(w);
    s->setHeight(h);
    s->setOriginalWidth(w);
    s->setOriginalHeight(h);
    return s;
  }
  // Builds the expected matrix by hand: pivot to the origin, turn, and back again.
  static Matrix about(double px, double py, double radians) {
    Matrix m;
    m.translate(-px, -py);
    m.rotate(radians);
    m.translate(px, py);
    return m;
  }
  // Runs the phase that advances the pose cursor and nothing else; alpha can be read without a
  // draw.
  static void step(MxSprite& s, int frames) {
    for (int i = 0; i < frames; ++i) s.preUpdate(kFrame);
  }
};

// The pivot of a 100 by 100 sprite is (50, 50). The expected matrix keeps it in place: x is -50 +
// 100 = 50 and y is 50. The rotation is moved into two equal skews and cleared in the current
// frame.
TEST_F(SpriteKeyFrameTest, ARotationIsAppliedAsAnEqualSkewAboutThePivot) {
  auto s = sized(100, 100);
  s->animate(Value::map({{"rotate", 90}}), 0);
  expectMatrix(s->calcMatrix(), 0, 1, -1, 0, 100, 0, 1e-5);
  EXPECT_EQ(s->curAnimFrame()->rotate, 0);
  EXPECT_EQ(s->curAnimFrame()->chamferX, 90);
  EXPECT_EQ(s->curAnimFrame()->chamferY, 90);
  EXPECT_FALSE(s->dirty);
}

TEST_F(SpriteKeyFrameTest, ScaleFactorsComeFromSizeIncrementsBeforePlainFactors) {
  struct Case {
    Value frame;
    double a, d, tx, ty;
  };
  // The translation follows from the pivot as p * (1 - factor). In the second row 300 * 0.1 / 150
  // + 1 = 1.2, so tx is 75 * (1 - 1.2) = -15; in the third ty is 50 * (1 - 0.5) = 25.
  const Case cases[] = {
      {Value::map({{"sxa", 0.5}, {"sya", 0}}), 2, 1, -75, 0},   // 300 * 0.5 / 150 + 1 = 2 about (75, 50)
      {Value::map({{"sx", 2}, {"sxa", 0.1}}), 1.2, 1, -15, 0},  // only the increment counts
      {Value::map({{"sx", 2}, {"sy", 0.5}}), 2, 0.5, -75, 25},
      {Value::map({{"sx", 3}, {"centerx", 0}, {"centery", 1}}), 3, 1, 0, 0},
  };
  for (const auto& c : cases) {
    auto s = sized(150, 100);
    s->animate(c.frame, 0);
    expectMatrix(s->calcMatrix(), c.a, 0, 0, c.d, c.tx, c.ty);
  }
}

// Half of 33.33333 is 16.666665, which is cut to 16.6666; rounding would give 16.6667. The small
// tolerance tells the two apart.
TEST_F(SpriteKeyFrameTest, PivotsAreCutToFourDecimals) {
  auto s = sized(33.33333, 10);
  s->animate(Value::map({{"sx", 2}}), 0);
  expectMatrix(s->calcMatrix(), 2, 0, 0, 1, -16.6666, 0, 1e-12);
  EXPECT_NEAR(s->pivot().x, 16.666665 / 33.33333, 1e-12);  // the pivot itself is not cut
}

TEST_F(SpriteKeyFrameTest, TheBasePoseRotatesAndNeverSkewsWhenGivenARotation) {
  auto s = sized(100, 100);
  // Unlike animate, the base pose keeps the rotation as it is, and the skew given beside it has no
  // effect on the matrix.
  s->animateBase(Value::map({{"rotate", 30}, {"chamferX", 10}}));
  Matrix expected = about(50, 50, 30 * MxSprite::DEGREE);
  expectMatrix(s->baseMatrix(), expected.a, expected.b, expected.c, expected.d, expected.tx, expected.ty);
  EXPECT_EQ(s->baseAnimFrame()->rotate, 30);  // the base frame keeps its rotation
  // Plain objects are laid over the base pose; a set centre becomes the pivot.
  s->animateBase(Value::map({{"rotate", 0}, {"chamferX", 0}, {"sx", 2}}));
  // Changes sy and the centre while sx stays 2 from the call before. The pivot is (25, 50), so tx
  // is 25 * (1 - 2) = -25 and ty is 50 * (1 - 3) = -100. A null frame afterwards changes nothing.
  s->animateBase(Value::map({{"sy", 3}, {"centerx", 0.25}}));
  EXPECT_EQ(s->baseAnimFrame()->sx, 2);
  EXPECT_EQ(s->baseAnimFrame()->sy, 3);
  EXPECT_EQ(s->pivot().x, 0.25);
  expectMatrix(s->baseMatrix(), 2, 0, 0, 3, -25, -100);
  s->animateBase(Value(nullptr));
  EXPECT_EQ(s->baseAnimFrame()->sy, 3);
}

TEST_F(SpriteKeyFrameTest, AMirroredSpriteTurnsAboutTheMirroredPivot) {
  auto s = sized<Mirrored>(100, 100);
  s->mirror(true);
  s->animate(Value::map({{"rotate", 90}, {"centerx", 0.3}}), 0);
  // Mirroring turns the centre 0.3 into 1 - 0.3 = 0.7, which is x 70 on a width of 100. The pivot
  // is the one point a rotation leaves in place, so (70, 50) must map to itself.
  platform::Point fixed = s->calcMatrix().transformPoint({70, 50});
  EXPECT_NEAR(fixed.x, 70, 1e-5);
  EXPECT_NEAR(fixed.y, 50, 1e-5);
  EXPECT_NEAR(s->pivot().x, 0.7, 1e-12);
  // The base pose of a mirrored sprite is mirrored itself.
  s->animateBase(Value::map({{"rotate", 20}}));
  EXPECT_EQ(s->baseAnimFrame()->rotate, -20);
}

// Once applied, the position is cleared from the current and the front frame. If 40 stayed there,
// the later frame that sets just alpha would pull the sprite back from 100.
TEST_F(SpriteKeyFrameTest, APositionInAFrameIsAppliedOnce) {
  auto s = make<MxSprite>();
  s->animate(Value::map({{"x", 40}, {"z", 3}}), 0);
  EXPECT_EQ(s->x(), 40);
  EXPECT_EQ(s->z(), 3);
  EXPECT_EQ(s->curAnimFrame()->x, AnimFrameInfo::NOT_SET);
  EXPECT_EQ(s->curAnimFrame()->z, AnimFrameInfo::NOT_SET);
  EXPECT_EQ(s->frontFrameInfo->x, AnimFrameInfo::NOT_SET);
  s->setX(100);
  s->animate(Value::map({{"alpha", 0.5}}), 0);
  EXPECT_EQ(s->x(), 100);
}

// An offset is given in scene units: 0.1 * 300 = 30, added to x 5 at draw. It is kept apart from
// the position, so x returns to 5 when a frame with a zero offset arrives.
TEST_F(SpriteKeyFrameTest, AnOffsetInAFrameIsPushedUntilAFrameWithoutIt) {
  auto s = make<MxSprite>();
  s->setX(5);
  s->animate(Value::map({{"ox", 0.1}, {"oy", 0}}), 0);
  s->draw(kFrame);
  expectMatrix(s->matrix(), 1, 0, 0, 1, 35, 0);
  s->animate(Value::map({{"ox", 0}}), 0);
  s->draw(kFrame);
  expectMatrix(s->matrix(), 1, 0, 0, 1, 5, 0);
}

TEST_F(SpriteKeyFrameTest, AnUnchangedFrameLeavesTheTransformAlone) {
  auto s = sized(100, 100);
  s->animate(Value::map({{"sx", 2}}), 0);
  // A marker that a rebuild would overwrite with 50 * (1 - 2) = -50. It survives until the visible
  // flag changes, while the new cell is still taken into the front frame.
  s->calcMatrix().tx = 99;
  s->animate(Value::map(), 0);                     // the same pose
  s->animate(Value::map({{"cell", "mouth"}}), 0);  // differs outside the compared fields
  EXPECT_EQ(s->calcMatrix().tx, 99);
  EXPECT_EQ(s->frontFrameInfo->cell, tarvine::Text("mouth"));
  s->animate(Value::map({{"visible", false}}), 0);
  EXPECT_EQ(s->calcMatrix().tx, -50);
  EXPECT_FALSE(s->visible());
}

// A fraction worked out as pixels over length would be 0 / 0 here, and the NaN would spread into
// the matrices.
TEST_F(SpriteKeyFrameTest, ASideOfLengthZeroKeepsItsPivotFraction) {
  auto s = make<MxSprite>();
  s->animate(Value::map({{"rotate", 45}}), 0);
  EXPECT_EQ(s->pivot(), platform::Point(0.5, 0.5));
  s->setScale(2);
  EXPECT_TRUE(std::isfinite(s->scaleMatrix().tx));
}

TEST_F(SpriteKeyFrameTest, APlainObjectStatesOnlyWhatChanges) {
  auto s = sized(100, 100);
  s->animate(Value::map({{"sx", 2}}), 0);
  s->animate(Value::map({{"alpha", 0.5}}), 0);
  EXPECT_EQ(s->alpha(), 0.5);
  EXPECT_EQ(s->curAnimFrame()->sx, 2);
  EXPECT_EQ(s->calcMatrix().a, 2);
  EXPECT_FALSE(s->isPlaying());
}

// Two seconds take 120 steps. After 60 the alpha is halfway from 1 to 0.5, after 119 it is still
// above the target, and step 120 lands on it exactly and ends the play.
TEST_F(SpriteKeyFrameTest, ATimedPoseReachesItsFrameAfterItsTime) {
  auto s = make<MxSprite>();
  s->animate(Value::map({{"alpha", 0.5}}), 2);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(s->curAnim()->frames->front()->duration, 2 / tarvine::MxGlobal::fullFrameDelay);
  step(*s, 60);
  EXPECT_NEAR(s->alpha(), 0.75, 0.0011);
  EXPECT_TRUE(s->isPlaying());
  step(*s, 59);
  EXPECT_GT(s->alpha(), 0.5);
  step(*s, 1);
  EXPECT_DOUBLE_EQ(s->alpha(), 0.5);
  EXPECT_TRUE(s->curAnim()->finished());
  EXPECT_FALSE(s->isPlaying());
  step(*s, 10);  // a finished cursor is not stepped
  EXPECT_DOUBLE_EQ(s->alpha(), 0.5);
}

TEST_F(SpriteKeyFrameTest, AListOfFramesPlaysWithItsOwnDurations) {
  auto s = make<MxSprite>();
  auto keyed = frame(Value::map({{"alpha", 0.25}, {"duration", 6}}));
  s->animate(Value::array({Value::map({{"alpha", 0.5}, {"duration", 6}}), Value(nullptr), Value(keyed)}),
             100);
  EXPECT_EQ(s->curAnim()->len, 3u);
  EXPECT_EQ((*s->curAnim()->frames)[1], (*s->curAnim()->frames)[0]);  // null repeats the previous frame
  EXPECT_EQ((*s->curAnim()->frames)[2], keyed);                       // a key frame is used as it is
  step(*s, 6);
  EXPECT_DOUBLE_EQ(s->alpha(), 0.5);
  step(*s, 6);
  EXPECT_DOUBLE_EQ(s->alpha(), 0.5);
  EXPECT_TRUE(s->isPlaying());
  step(*s, 6);
  EXPECT_DOUBLE_EQ(s->alpha(), 0.25);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(SpriteKeyFrameTest, ResetReturnsTheTransformStateButKeepsTheBasePose) {
  auto s = sized(100, 100);
  s->animateBase(Value::map({{"sx", 2}}));
  s->animate(Value::map({{"sy", 3}, {"ox", 0.1}}), 0);
  s->setScale(2);
  s->setAlpha(0.3);
  s->reset();
  EXPECT_TRUE(s->calcMatrix().isIdentity());
  EXPECT_TRUE(s->scaleMatrix().isIdentity());
  EXPECT_FALSE(s->baseMatrix().isIdentity());
  EXPECT_EQ(s->alpha(), 1);
  EXPECT_EQ(s->curAnimFrame()->sy, 1);
  EXPECT_EQ(s->frontFrameInfo->sy, 1);
  // What remains is the base pose: sx 2 about x 50 gives tx -50. A leftover offset of 0.1 would
  // add 30 and give -20.
  s->draw(kFrame);
  expectMatrix(s->matrix(), 2, 0, 0, 1, -50, 0);
}

}  // namespace
