// Parts: facings and their table, cells and regions, slots, links and the
// layout, re-attachment, and the pose from key frames.

#include "engine/rig/MxBundle.h"
#include "engine/rig/tests/RigFixture.h"
#include "engine/rig/tests/RigMaterial.h"

using platform::Value;
using rigtest::RigMaterial;
using rigtest::RigTest;
using tarvine::MxBundle;
using tarvine::MxPart;
using tarvine::Slot;
using tarvine::Text;

namespace {

class PartTest : public RigTest {
 protected:
  void SetUp() override {
    RigTest::SetUp();
    assets = std::make_shared<tarvine::AssetManager>();
  }
  std::shared_ptr<MxBundle> build(const RigMaterial& m, const char* id, int facing = 0) {
    m.install(*assets);
    auto b = make<MxBundle>(assets);
    b->setId(Text(id));
    b->facing(facing);
    return b;
  }
  static MxPart* part(MxBundle& b, const char* alias) {
    return dynamic_cast<MxPart*>(b.getChildByAlias(Text(alias)).get());
  }
  // A root of w x h with a socket at (sx, sy) and a child of cw x ch plugged at (px, py).
  std::shared_ptr<MxBundle> pair(double sx, double sy, double px, double py, const char* id,
                                 std::vector<int> facings = {0, 45, 90, 135, 180}) {
    RigMaterial m(id, facings);
    m.part({"root", {{"r", 100, 100, {{"j", Slot::TYPE_SLOTTING, sx, sy}}}}});
    m.part({"child", {{"c", 40, 40, {{"j", Slot::TYPE_KEYWAY, px, py}}}}});
    return build(m, id);
  }
  std::shared_ptr<tarvine::AssetManager> assets;
};

TEST_F(PartTest, TheFacingTableHoldsTheMirrorsAndTurnsStepThroughIt) {
  RigMaterial m("200000000000000000201", {0, 45, 90});
  m.part({"p", {{"1", 10, 10, {}}}});
  auto b = build(m, "200000000000000000201");
  MxPart* p = part(*b, "p");
  EXPECT_EQ(p->hFacingtab, (std::vector<int>{0, 45, 90, 270, 315}));
  EXPECT_EQ(p->matchFacing(350), 315);
  EXPECT_EQ(p->matchFacing(-90), 0);
  EXPECT_EQ(p->f(), 0);
  EXPECT_EQ(p->leftFacing(), 315);  // from the first place to the last
  EXPECT_EQ(p->rightFacing(), 0);   // and back
  p->curHFacingTabIndex = 4;
  EXPECT_EQ(p->rightFacing(), 0);
  // The same record twice changes nothing; another appends its degrees.
  p->setPartInfo(p->partInfo());
  EXPECT_EQ(p->hFacingtab.size(), 5u);
  auto other = std::make_shared<tarvine::PartInfo>(*p->partInfo());
  p->setPartInfo(other);
  EXPECT_EQ(p->hFacingtab, (std::vector<int>{0, 0, 45, 45, 90, 90, 270, 270, 315, 315}));
  auto bare = make<MxPart>(std::shared_ptr<tarvine::AssetManager>());  // no table at all
  EXPECT_THROW(bare->matchFacing(0), std::out_of_range);
}

TEST_F(PartTest, AMirroredFacingShowsTheRegionsOfItsMirrorFlipped) {
  auto b = build(rigtest::figure(), "200000000000000000101", 45);
  MxPart* head = part(*b, "head");
  auto region45 = assets->getBundleTextureAtlas(RigMaterial::atlasName("200000000000000000101", 45))->getTexture("45#h1");
  EXPECT_EQ(head->texture(), region45);
  EXPECT_TRUE(head->reverseMatrix().isIdentity());
  int layer = b->getChildIndex(head);
  b->facing(315);
  EXPECT_EQ(head->f(), 315);
  EXPECT_EQ(head->texture(), region45);  // a pure mirror keeps cell and layer
  EXPECT_EQ(b->getChildIndex(head), layer);
  expectMatrix(head->reverseMatrix(), -1, 0, 0, 1, 40, 0);
  EXPECT_TRUE(b->reverse());

  // Degrees are normalised; without force a part mirrors itself.
  head->switchFacing(-45, true);
  EXPECT_EQ(head->f(), 315);
  head->switchFacing(405, true);
  EXPECT_EQ(head->f(), 45);
  head->switchFacing(90);
  EXPECT_EQ(head->f(), 315);
}

TEST_F(PartTest, MissingRegionsKeepTheCellOrShowNothingAndNeverStopAFrame) {
  RigMaterial m = rigtest::figure("200000000000000000102");
  m.withoutRegion("0#h2").withoutRegion("90#f1");
  auto b = build(m, "200000000000000000102");
  MxPart* head = part(*b, "head");
  MxPart* face = part(*b, "face");
  ASSERT_EQ(head->getCurCell()->id, Text("h1"));
  auto shown = head->texture();
  head->animate(Value::map({{"cell", "h2"}}), 0);  // no region: the cell stays
  EXPECT_EQ(head->getCurCell()->id, Text("h1"));
  EXPECT_EQ(head->texture(), shown);
  EXPECT_EQ(head->width(), 40);
  EXPECT_TRUE(traced("missing material"));

  b->facing(90);  // the face has no picture at 90: it shows nothing
  EXPECT_FALSE(face->getCurCell());
  EXPECT_EQ(face->image().texture(), MxPart::emptyTexture());
  for (int i = 0; i < 3; ++i) {
    b->preUpdate(kFrame);
    b->update(kFrame);
    b->draw(kFrame);
  }
  b->facing(0);  // and comes back with its facing
  EXPECT_EQ(face->getCurCell()->id, Text("f1"));
}

TEST_F(PartTest, ARotatedCellIsTurnedBackOnceUnlessItsRegionIsDrawnUpright) {
  RigMaterial m("200000000000000000103", {0});
  m.part({"legs", {{"7", 30, 20, {}, 0, 0, 0, 0, true}}});
  auto b = build(m, "200000000000000000103");
  MxPart* legs = part(*b, "legs");
  platform::Matrix expected;
  expected.translate(-20, 0);
  expected.rotate(-1.57079637);
  expectMatrix(legs->baseMatrix(), expected.a, expected.b, expected.c, expected.d, expected.tx, expected.ty);
  EXPECT_EQ(legs->width(), 30);
  EXPECT_EQ(legs->height(), 20);
  // A region the platform already draws upright gets no turn of its own.
  auto atlas = assets->getBundleTextureAtlas(RigMaterial::atlasName("200000000000000000103", 0));
  auto stored = std::dynamic_pointer_cast<platform::SubTexture>(atlas->getTexture("0#7"));
  atlas->addRegion("0#7", stored->region(), std::nullopt, true);
  auto again = make<MxBundle>(assets);
  again->setId(Text("200000000000000000103"));
  again->facing(0);
  EXPECT_TRUE(part(*again, "legs")->baseMatrix().isIdentity());
}

TEST_F(PartTest, DrawingNudgesThePositionAwayFromZero) {
  auto b = build(rigtest::figure(), "200000000000000000101");
  MxPart* body = part(*b, "body");
  body->setX(10);
  body->setY(0);
  body->draw(kFrame);
  expectMatrix(body->matrix(), 1, 0, 0, 1, 10 + 1e-7, -1e-7, 1e-12);
}

TEST_F(PartTest, LinksPreferPastingOntoTheAnchorAndTheRootHangsOnNothing) {
  auto b = build(rigtest::figure(), "200000000000000000101");
  MxPart* head = part(*b, "head");
  MxPart* face = part(*b, "face");
  MxPart* body = part(*b, "body");
  auto match = head->matchLinks(*face);
  ASSERT_TRUE(match);
  EXPECT_EQ(match->first, head->defaultSlot);
  EXPECT_EQ(match->first->id(), "#head");
  EXPECT_FALSE(face->matchLinks(*face));
  EXPECT_FALSE(face->matchLinks(*head));  // the face has no socket
  EXPECT_EQ(b->rootPart.get(), body);
  EXPECT_EQ(body->findRootPart(body), body);
  EXPECT_EQ(face->findRootPart(face), body);
  // Bone-tree order: root first, depth first along the links.
  ASSERT_EQ(b->calcOrder().size(), 4u);
  EXPECT_EQ(b->calcOrder()[0].get(), body);
  EXPECT_EQ(b->calcOrder()[1].get(), head);
  EXPECT_EQ(b->calcOrder()[2].get(), face);
  EXPECT_EQ(face->findDriverSLot()->type(), Slot::TYPE_PASTE);
  EXPECT_FALSE(body->findDriverSLot());
}

TEST_F(PartTest, TheFirstLayoutPutsEachPlugOnItsSocket) {
  auto b = pair(0.5, 0.5, 0.5, 0, "200000000000000000104");
  MxPart* root = part(*b, "root");
  MxPart* child = part(*b, "child");
  EXPECT_EQ(root->x(), 0);
  EXPECT_EQ(child->x(), 30);
  EXPECT_EQ(child->y(), 50);
  EXPECT_EQ(child->pivot().x, 0.5);
  EXPECT_EQ(child->pivot().y, 0);

  // A plug below its part: the whole figure moves down so the child lands at 0.
  auto low = pair(0.5, 0.5, 0.5, 2, "200000000000000000105");
  EXPECT_EQ(part(*low, "child")->y(), 0);
  EXPECT_EQ(part(*low, "root")->y(), 30);

  // A mirrored parent: its socket at a quarter of 100 lies at 75; the child's
  // plug at its left edge lies at its right edge (40), so the child starts at 35.
  auto mirrored = pair(0.25, 0.5, 0, 0, "200000000000000000106", {0, 90});
  mirrored->facing(270);
  EXPECT_EQ(part(*mirrored, "child")->x(), 35);
  mirrored->facing(90);
  EXPECT_EQ(part(*mirrored, "child")->x(), 25);
}

TEST_F(PartTest, ReassemblingAnUnchangedPoseStopsAtTheFirstChild) {
  auto b = build(rigtest::figure(), "200000000000000000101");
  MxPart* body = part(*b, "body");
  MxPart* head = part(*b, "head");
  MxPart* face = part(*b, "face");
  const double headX = head->x(), faceX = face->x();
  face->setX(faceX + 7);  // moved by hand: only a visit puts it back
  body->assembling(body, &body->baseFrameInfo, nullptr);
  EXPECT_EQ(head->x(), headX);
  EXPECT_EQ(face->x(), faceX + 7);  // not visited: the head did not move
  head->animate(Value::map({{"sx", 1}}), 0);  // a pose of the head re-attaches the face
  EXPECT_EQ(face->x(), faceX);
}

TEST_F(PartTest, APastedPartTakesItsHoldersScaleAKeyedPartOnlyFollows) {
  auto b = build(rigtest::figure(), "200000000000000000101");
  MxPart* head = part(*b, "head");
  MxPart* face = part(*b, "face");
  MxPart* body = part(*b, "body");
  MxPart* arm = part(*b, "arm");
  head->animate(Value::map({{"sx", 2}, {"sy", 2}}), 0);
  const platform::Matrix* pushed = face->passiveMatrixs().find(head);
  ASSERT_TRUE(pushed);
  // Around the face's own plug anchor (10, 5): scale 2.
  expectMatrix(*pushed, 2, 0, 0, 2, -10, -5);
  body->animate(Value::map({{"sx", 2}}), 0);
  EXPECT_FALSE(arm->passiveMatrixs().find(body));  // keyed: it only follows its socket
  // The shoulder (90, 20) scaled by 2 about (50, 50) lies at (130, 20); the plug is at (5, 6).
  EXPECT_EQ(arm->x(), 125);
  EXPECT_EQ(arm->y(), 14);
}

TEST_F(PartTest, OffsetsMoveThePartAndEverythingBelowOrTheWholeCharacter) {
  auto b = build(rigtest::figure(), "200000000000000000101");
  MxPart* head = part(*b, "head");
  MxPart* face = part(*b, "face");
  MxPart* body = part(*b, "body");
  head->animate(Value::map({{"ox", 0.1}}), 0);  // not the root: a passive offset, 0.1 x 300
  const tarvine::MxPoint* own = head->passiveOffsets().find(head);
  ASSERT_TRUE(own);
  EXPECT_DOUBLE_EQ(own->x, 30);
  const tarvine::MxPoint* below = face->passiveOffsets().find(head);
  ASSERT_TRUE(below);
  EXPECT_DOUBLE_EQ(below->x, 30);
  EXPECT_DOUBLE_EQ(below->y, 0);
  // The root part of a non-looped pose moves the character instead.
  body->animate(Value::map({{"ox", 0.2}}), 0);
  EXPECT_EQ(body->curAnimFrame()->ox, 0);
  EXPECT_EQ(body->baseFrameInfo.ox, 0);
  EXPECT_DOUBLE_EQ(b->offset.x, 60);
  EXPECT_FALSE(body->passiveOffsets().find(body));
}

TEST_F(PartTest, TheLastFrameOfTheQueueWinsAndFinishedCursorsLeaveIt) {
  auto b = build(rigtest::figure(), "200000000000000000101");
  MxPart* head = part(*b, "head");
  auto cursor = [&](double sx, double duration) {
    auto c = std::make_shared<tarvine::AnimFrameTween>();
    auto frames = std::make_shared<std::vector<tarvine::AnimFrameInfoRef>>(
        1, frame(Value::map({{"sx", sx}, {"duration", duration}, {"tweenType", "none"}})));
    c->reset(Value(), frames, *head->curAnimFrame(), 0, false, {}, false);
    return c;
  };
  std::vector<std::shared_ptr<tarvine::AnimFrameTween>> ended;
  head->play(cursor(2, 1));
  head->play(cursor(3, 5), -1, tarvine::AnimFrameTween::Completion::function(
                                   [&](const std::shared_ptr<tarvine::AnimFrameTween>& c) { ended.push_back(c); }));
  head->updateAnimation(kFrame);
  EXPECT_EQ(head->curAnimFrame()->sx, 3);  // the second whole, not a mix
  EXPECT_EQ(ended.size(), 1u);             // the first finished in this step
  EXPECT_EQ(head->animQueue[0], nullptr);
  for (int i = 0; i < 4; ++i) head->updateAnimation(kFrame);
  EXPECT_EQ(ended.size(), 2u);
  head->updateAnimation(kFrame);  // nothing produces a frame: the queue empties
  EXPECT_TRUE(head->animQueue.empty());
}

TEST_F(PartTest, PosesOverTimeAndAtOnce) {
  auto b = build(rigtest::figure(), "200000000000000000101");
  MxPart* body = part(*b, "body");
  body->animate(Value::map({{"sx", 2}}), 0.5);
  ASSERT_EQ(body->animQueue.size(), 1u);
  EXPECT_DOUBLE_EQ((*body->animQueue[0]->frames)[0]->duration, 30);
  EXPECT_EQ(body->curAnimFrame()->sx, 1);
  for (int i = 0; i < 30; ++i) body->updateAnimation(kFrame);
  EXPECT_DOUBLE_EQ(body->curAnimFrame()->sx, 2);
  body->animate(Value::map({{"sx", 1}, {"rotate", 30}}), 0);
  EXPECT_EQ(body->curAnimFrame()->rotate, 0);
  EXPECT_EQ(body->curAnimFrame()->chamferX, 30);
  EXPECT_EQ(body->curAnimFrame()->chamferY, 30);
  // The root part with its default pivot scales about the middle of its cell.
  body->animate(Value::map({{"chamferX", 0}, {"chamferY", 0}, {"sx", 2}, {"sy", 2}}), 0);
  expectMatrix(body->calcMatrix(), 2, 0, 0, 2, -50, -50);
  // sxa adds imagePixel x sxa to the width: 300 x 0.1 / 100 + 1, whatever sx says.
  body->animate(Value::map({{"sxa", 0.1}, {"sx", 5}, {"sy", 1}}), 0);
  EXPECT_DOUBLE_EQ(body->calcMatrix().a, 1.3);
}

TEST_F(PartTest, CornersAndLayerNamesOfAFrame) {
  RigMaterial m("200000000000000000107", {0});
  for (const char* a : {"p0", "p1", "p2", "p3", "p4", "p5"}) m.part({a, {{"1", 50, 40, {}}}});
  auto b = build(m, "200000000000000000107");
  // Corners move outwards by fractions of the cell (the root part has a facing).
  MxPart* p0 = part(*b, "p0");
  p0->animate(Value::map({{"ax", 0.1}}), 0);
  platform::Point v0 = p0->image().getVertexPosition(0);
  EXPECT_DOUBLE_EQ(v0.x, -5);
  EXPECT_DOUBLE_EQ(v0.y, 0);
  MxPart* p5 = part(*b, "p5");
  // "front" puts the part right in front of the member named.
  p5->animate(Value::map({{"front", "p3"}}), 0);
  EXPECT_EQ(b->getChildIndex(p5), 4);
  MxPart* p1 = part(*b, "p1");
  p1->animate(Value::map({{"front", "p3"}}), 0);
  EXPECT_EQ(b->getChildIndex(p1), 3);
  EXPECT_EQ(b->getChildIndex(part(*b, "p3")), 2);
  p5->animate(Value::map({{"front", "none"}}), 0);
  EXPECT_EQ(b->getChildIndex(p5), 0);
}

}  // namespace
