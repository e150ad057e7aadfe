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
