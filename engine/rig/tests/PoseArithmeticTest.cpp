// The pose arithmetic the rig shares: facings, angles, stage positions, the
// four-decimal cut, the deformation about a pivot and key-frame lists.

#include <cmath>
#include <memory>

#include "engine/rig/Degrees.h"
#include "engine/rig/Facing.h"
#include "engine/rig/KeyFrameList.h"
#include "engine/rig/PoseMatrix.h"
#include "engine/rig/StagePosition.h"
#include "engine/rig/tests/RigFixture.h"

using platform::Matrix;
using platform::Value;
using rigtest::RigTest;
using tarvine::AnimFrameInfo;
using tarvine::Degrees;
using tarvine::Facing;
using tarvine::KeyFrameList;
using tarvine::PoseMatrix;
using tarvine::StagePosition;

namespace {

class PoseArithmeticTest : public RigTest {};

TEST_F(PoseArithmeticTest, FacingsFoldAndMirrorAbove180) {
  struct Case {
    int degrees, folded;
    bool mirrored;
    int mirror;
  };
  for (const Case& c : {Case{0, 0, false, 360}, Case{90, 90, false, 270}, Case{180, 180, false, 180},
                        Case{181, 179, true, 179}, Case{270, 90, true, 90}, Case{315, 45, true, 45}}) {
    Facing f(c.degrees);
    EXPECT_EQ(f.folded(), c.folded) << c.degrees;
    EXPECT_EQ(f.isMirrored(), c.mirrored) << c.degrees;
    EXPECT_EQ(f.mirror(), Facing(c.mirror)) << c.degrees;
  }
  EXPECT_TRUE(Facing::mirrors(AnimFrameInfo::NOT_SET));
  EXPECT_FALSE(Facing::mirrors(NAN));
}

TEST_F(PoseArithmeticTest, DegreesTurnIntoRadiansWithTheEnginesFactor) {
  EXPECT_DOUBLE_EQ(Degrees(90).radians().value(), 90 * 0.017453293);
  EXPECT_DOUBLE_EQ(Degrees(-30).radians().value(), -30 * 0.017453293);
  EXPECT_EQ(Degrees(0).radians().value(), 0);
}

TEST_F(PoseArithmeticTest, StagePositionsAreScenePixelsRoundedToTenths) {
  // The test configuration's units: 300 pixels a unit in x and y, depth 1.
  tarvine::MxPoint p = StagePosition(0.5, 1.0 / 3, 40).pixels();
  EXPECT_DOUBLE_EQ(p.x, 150);
  EXPECT_DOUBLE_EQ(p.y, 100);
  EXPECT_DOUBLE_EQ(p.z, 40);
  EXPECT_DOUBLE_EQ(StagePosition::toPixels(0.00017, 300), 0.1);
  EXPECT_DOUBLE_EQ(StagePosition::toPixels(-0.00017, 300), -0.1);
}

TEST_F(PoseArithmeticTest, TheCutFloorsToFourDecimals) {
  struct Case {
    double in, out;
  };
  for (const Case& c : {Case{1.23456, 1.2345}, Case{2, 2}, Case{-1.23451, -1.2346}, Case{0.00009, 0}})
    EXPECT_DOUBLE_EQ(PoseMatrix::cut(c.in), c.out) << c.in;
}

TEST_F(PoseArithmeticTest, ADeformationScalesThenTurnsAboutThePivot) {
  auto deformed = [](Value fields, PoseMatrix::Turn turn) {
    Matrix m;
    PoseMatrix::deform(m, *frame(fields), 10, 20, 100, 50, turn);
    return m;
  };
  // The pivot stays where it is under every deformation.
  for (Value fields : {Value::map({{"sx", 2}, {"sy", 3}}), Value::map({{"sxa", 0.1}}),
                       Value::map({{"chamferX", 10}, {"chamferY", -5}}), Value::map({{"rotate", 30}})}) {
    for (auto turn : {PoseMatrix::Turn::Skew, PoseMatrix::Turn::RotateOrSkew}) {
      platform::Point p = deformed(fields, turn).transformPoint(platform::Point(10, 20));
      EXPECT_NEAR(p.x, 10, 1e-9) << fields.toJson();
      EXPECT_NEAR(p.y, 20, 1e-9) << fields.toJson();
    }
  }
  // Added pixels: 0.1 unit of 300 pixels on a side of 100 is a scale of 1.3.
  expectMatrix(deformed(Value::map({{"sxa", 0.1}, {"sx", 5}}), PoseMatrix::Turn::Skew), 1.3, 0, 0, 1, -3, 0);
  // A rotation counts only where turning is asked for.
  EXPECT_TRUE(deformed(Value::map({{"rotate", 30}}), PoseMatrix::Turn::Skew).isIdentity());
  Matrix turned = deformed(Value::map({{"rotate", 90}}), PoseMatrix::Turn::RotateOrSkew);
  EXPECT_NEAR(turned.b, 1, 1e-6);
}

TEST_F(PoseArithmeticTest, KeyFrameValuesBecomeFrameLists) {
  AnimFrameInfo current;
  current.x = 7;
  auto record = frame(Value::map({{"y", 3}}));
  KeyFrameList::Frames list = KeyFrameList::list(
      Value::array({Value(nullptr), Value(record), Value::map({{"alpha", 0.5}}), Value(nullptr)}), current);
  ASSERT_EQ(list->size(), 4u);
  EXPECT_EQ((*list)[0]->x, AnimFrameInfo::NOT_SET);  // a blank frame at the start
  EXPECT_EQ((*list)[1], record);                     // records are shared
  EXPECT_EQ((*list)[2]->x, 7);                       // laid over the current frame
  EXPECT_EQ((*list)[2]->alpha, 0.5);
  EXPECT_EQ((*list)[3], (*list)[2]);  // a null repeats the frame before it

  auto copied = KeyFrameList::frame(Value(record), current);
  EXPECT_NE(copied, record);
  EXPECT_EQ(copied->y, 3);
  EXPECT_EQ(KeyFrameList::frame(Value(nullptr), current)->x, AnimFrameInfo::NOT_SET);
  KeyFrameList::Frames timed = KeyFrameList::timed(copied, 1.5);
  ASSERT_EQ(timed->size(), 1u);
  EXPECT_NEAR((*timed)[0]->duration, 1.5 / tarvine::MxGlobal::fullFrameDelay, 1e-9);
}

}  // namespace
