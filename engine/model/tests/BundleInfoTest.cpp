/*
 * Checks the bundle record and the records below it: part ratios, cells, slots, facings and parts.
 * Most cases read a JSON literal into a record and compare fields, with close attention to what a
 * missing, zero or wrongly typed value turns into. Others settle ownership, showing which copies
 * are deep and which lists or elements stay shared with the source. The last case generates
 * mirrored facings from a part's existing ones.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/model/BundleInfo.h"
#include "engine/model/NullReferenceError.h"
#include "engine/model/PartInfo.h"
#include "platform/core/Value.h"

using platform::Value;
using tarvine::BundleInfo;
using tarvine::FacingInfo;
using tarvine::NullReferenceError;
using tarvine::PartCellInfo;
using tarvine::PartInfo;
using tarvine::PartRatio;
using tarvine::Slot;

namespace {

Value json(const char* text) { return Value::fromJson(text); }

BundleInfo read(const char* text) {
  BundleInfo b;
  b.copyJSON(json(text));
  return b;
}

}  // namespace

TEST(BundleInfoTest, NewRecordHasItsDefaults) {
  BundleInfo b;
  EXPECT_FALSE(b.id);
  EXPECT_EQ(b.gravity, 5);
  // NaN marks a zoom that has not been read. It is unequal to itself, so it needs isnan and not an
  // equality check.
  EXPECT_TRUE(std::isnan(b.initZoom));
  EXPECT_EQ(b.initFacing, 0);
  EXPECT_EQ(b.pixels.toJson(), "[600]");
  EXPECT_EQ(b.layer.length(), 0u);
}

TEST(BundleInfoTest, GravityReadsTheIntegerOfATruthyValue) {
  // A missing or zero gravity reads as 0, not as the 5 of a new record. 12.7 is cut to 12 and the
  // string "7" is converted. Each row carries an init object because reading throws without one.
  struct Case {
    const char* json;
    int gravity;
  } cases[] = {{R"({"init":{}})", 0}, {R"({"gravity":0,"init":{}})", 0}, {R"({"gravity":12.7,"init":{}})", 12},
               {R"({"gravity":"7","init":{}})", 7}, {R"({"gravity":-3,"init":{}})", -3}};
  for (const auto& c : cases) EXPECT_EQ(read(c.json).gravity, c.gravity) << c.json;
}

TEST(BundleInfoTest, InitValuesOnlyTakeTheRightKinds) {
  // The init values are not converted: "1.5" is a string, 90.5 is not a whole number and 12 is not
  // a string. The zoom then becomes 0 and no longer the NaN of a new record.
  BundleInfo a = read(R"({"init":{"zoom":"1.5","facing":90.5,"anim":12}})");
  EXPECT_EQ(a.initZoom, 0);
  EXPECT_EQ(a.initFacing, 0);
  EXPECT_FALSE(a.initAnim);
  BundleInfo b = read(R"({"init":{"zoom":0.75,"facing":135,"anim":"930000000000000000001"}})");
  EXPECT_EQ(b.initZoom, 0.75);
  EXPECT_EQ(b.initFacing, 135);
  EXPECT_EQ(b.initAnim, "930000000000000000001");
}

TEST(BundleInfoTest, MissingInitFailsAfterTheFieldsBeforeIt) {
  for (const char* text : {R"({"id":"200000000000000000001","gravity":3})", R"({"id":"200000000000000000001","gravity":3,"init":null})"}) {
    BundleInfo b;
    EXPECT_THROW(b.copyJSON(json(text)), NullReferenceError) << text;
    // A failed read is not rolled back. The id and gravity are read before init, so they keep
    // their new values after the exception.
    EXPECT_EQ(b.id, "200000000000000000001");
    EXPECT_EQ(b.gravity, 3);
  }
  BundleInfo b;
  EXPECT_THROW(b.copyJSON(Value(nullptr)), NullReferenceError);
}

TEST(BundleInfoTest, PixelsAreReplacedListsAppended) {
  BundleInfo b = read(R"({"init":{},"pixels":[300],"holds":[{"alias":"h"}],"layer":[{"facing":0,"order":["a"]}]})");
  EXPECT_EQ(b.pixels.toJson(), "[300]");
  // Reading again into the same record adds to holds and layer, but a missing pixels key leaves
  // the earlier [300] in place.
  b.copyJSON(json(R"({"init":{},"holds":[{"alias":"g"}],"layer":[{"facing":90,"order":["b"]}]})"));
  EXPECT_EQ(b.holds.length(), 2u);
  EXPECT_EQ(b.layer.length(), 2u);
  EXPECT_EQ(b.pixels.toJson(), "[300]");
  // A fresh record still starts from [600], so the earlier reads have not altered the default.
  EXPECT_EQ(read(R"({"init":{}})").pixels.toJson(), "[600]");
}

TEST(BundleInfoTest, RatiosReadMissingOrZeroAsOne) {
  // Zero counts as missing, so the head's ox of 0 reads as 1, the neutral factor; 0.5 and 2 are
  // kept.
  BundleInfo b = read(R"({"init":{},"partRatios":[{"alias":"head","ox":0},{"alias":"arm","ox":0.5,"sy":2}]})");
  ASSERT_EQ(b.partRatios.size(), 2u);
  auto head = b.getPartRatioByAlias("head");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->ox, 1);
  EXPECT_EQ(head->oy, 1);
  EXPECT_EQ(head->sx, 1);
  EXPECT_EQ(head->sy, 1);
  EXPECT_EQ(b.getPartRatioByAlias("arm")->ox, 0.5);
  EXPECT_EQ(b.getPartRatioByAlias("arm")->sy, 2);
  EXPECT_FALSE(b.getPartRatioByAlias("leg"));
  b.copyJSON(json(R"({"init":{},"partRatios":[{"alias":"leg"}]})"));
  ASSERT_EQ(b.partRatios.size(), 1u);  // replaced, not appended
}

TEST(BundleInfoTest, ToJsonWritesEveryKeyButTheParts) {
  BundleInfo b = read(
      R"({"id":"200000000000000000001","templateId":"100000000000000000001","name":"甲","gravity":4,)"
      R"("init":{"zoom":1,"facing":45,"anim":"930000000000000000001"},"holds":[],"layer":[{"facing":0,"order":["body"]}],)"
      R"("partRatios":[{"alias":"body","ox":2,"oy":1,"sx":1,"sy":1}]})");
  // A part is added so that its absence from the keys below cannot be put down to an empty list.
  b.partInfos.push_back(std::make_shared<PartInfo>());
  Value out = b.toJSON();
  EXPECT_EQ(out.keys(), (std::vector<std::string>{"id", "templateId", "name", "gravity", "init", "holds", "layer",
                                                   "pixels", "partRatios"}));
  EXPECT_EQ(out.get("init").toJson(), R"({"zoom":1,"facing":45,"anim":"930000000000000000001"})");
  // The output holds the record's own layer array, so editing the returned value would edit the
  // record too.
  EXPECT_TRUE(out.get("layer").sameReference(b.layer));
  EXPECT_EQ(out.get("partRatios").toJson(), R"([{"alias":"body","ox":2,"oy":1,"sx":1,"sy":1}])");
  BundleInfo again;
  again.copyJSON(Value::fromJson(out.toJson()));
  EXPECT_EQ(again.toJSON().toJson(), out.toJson());
}

TEST(BundleInfoTest, LayerLookupsAndFacings) {
  BundleInfo b = read(R"({"init":{},"layer":[{"facing":0,"order":["a","b"]},{"facing":90,"order":["b","a"]}]})");
  EXPECT_EQ(b.getLayerByFacing(90).toJson(), R"(["b","a"])");
  // The lookup returns the stored order list itself and not a copy; a facing without a layer gives
  // null.
  EXPECT_TRUE(b.getLayerByFacing(90).sameReference(b.layer.at(1).get("order")));
  EXPECT_TRUE(b.getLayerByFacing(45).isNull());
  EXPECT_EQ(b.facings().toJson(), "[0,90]");
  // One null layer is enough to make facings() throw instead of skipping it.
  b.layer.push(Value(nullptr));
  EXPECT_THROW(b.facings(), NullReferenceError);
}

TEST(BundleInfoTest, CloneCopiesRecordsAndSharesListElements) {
  BundleInfo b = read(R"({"id":"x","gravity":2,"init":{"zoom":2,"facing":90,"anim":"a1"},"pixels":[300],)"
                      R"("holds":[{"alias":"h"}],"layer":[{"facing":0}],"partRatios":[{"alias":"p","sx":3}]})");
  auto c = b.clone();
  EXPECT_EQ(c->id, "x");
  EXPECT_EQ(c->gravity, 2);
  EXPECT_EQ(c->initZoom, 2);
  EXPECT_EQ(c->initFacing, 90);
  EXPECT_EQ(c->initAnim, "a1");
  EXPECT_EQ(c->pixels.toJson(), "[300]");
  // The list is new but its elements are shared: adding a hold to the clone leaves the source
  // alone, while editing a hold shows up in both. Part ratios are copied one by one.
  EXPECT_FALSE(c->holds.sameReference(b.holds));
  EXPECT_TRUE(c->holds.at(0).sameReference(b.holds.at(0)));
  ASSERT_EQ(c->partRatios.size(), 1u);
  EXPECT_NE(c->partRatios[0], b.partRatios[0]);
  EXPECT_EQ(c->partRatios[0]->sx, 3);
}

TEST(CellInfoTest, ReadsAndWritesTheCellForm) {
  PartCellInfo cell;
  cell.copyJSON(json(R"({"id":3,"x":1,"y":2,"width":30,"height":40,"ox":5,"oy":6,"originalWidth":40,)"
                     R"("originalHeight":50,"rotated":1,"default":true,)"
                     R"("links":[{"id":"neck","type":0,"x":10,"y":20},{"id":"hand","type":2,"x":10,"y":20}]})"));
  // The number 3 becomes the id "3" and the rotated value 1 becomes true, which is then written
  // back as a boolean.
  EXPECT_EQ(cell.id, "3");
  EXPECT_TRUE(cell.rotated);
  EXPECT_TRUE(cell.normal);
  ASSERT_EQ(cell.links.size(), 2u);
  // A slot of type 2 carries a "#" before its id in memory, and lookups must include it. Writing
  // drops the prefix again, so the JSON keeps plain "hand".
  EXPECT_EQ(cell.links[1]->id(), "#hand");
  EXPECT_EQ(cell.links[1]->point().x, 10);
  EXPECT_EQ(cell.links[1]->point().y, 20);
  EXPECT_EQ(cell.links[1]->point().z, 0);
  EXPECT_EQ(cell.getSlotById("#hand"), cell.links[1]);
  EXPECT_FALSE(cell.getSlotById("hand"));
  Value out = cell.toJSON();
  EXPECT_EQ(out.get("links").toJson(),
            R"([{"id":"neck","type":0,"x":10,"y":20},{"id":"hand","type":2,"x":10,"y":20}])");
  EXPECT_EQ(out.get("rotated").toJson(), "true");
  EXPECT_EQ(out.get("default").toJson(), "true");
}

TEST(CellInfoTest, MissingNumbersAreNotANumberAndEmptyLinksKeepSlots) {
  PartCellInfo cell;
  cell.copyJSON(json(R"({"id":"a"})"));
  // A missing number reads as NaN and not as 0, so it stays distinct from a real zero.
  EXPECT_TRUE(std::isnan(cell.x));
  EXPECT_TRUE(std::isnan(cell.originalHeight));
  EXPECT_EQ(cell.toJSON().get("links").toJson(), "[]");
  cell.links.push_back(std::make_shared<Slot>("s", Slot::TYPE_KEYWAY, tarvine::MxPoint(1, 2, 3)));
  // An empty links array does not clear the slots already held, so the one added by hand remains.
  cell.copyJSON(json(R"({"id":"a","links":[]})"));
  EXPECT_EQ(cell.links.size(), 1u);
  EXPECT_THROW(cell.copyJSON(json(R"({"id":"a","links":[null]})")), NullReferenceError);
}

TEST(CellInfoTest, CloneCopiesSlotsDeeply) {
  PartCellInfo cell;
  cell.copyJSON(json(R"({"id":"a","x":1,"links":[{"id":"n","type":1,"x":3,"y":4}]})"));
  auto copy = cell.clonePartCell();
  ASSERT_EQ(copy->links.size(), 1u);
  EXPECT_NE(copy->links[0], cell.links[0]);
  // Changing the copy's point and finding the source still at 3 proves that the slots do not share
  // their points.
  copy->links[0]->point().x = 99;
  EXPECT_EQ(cell.links[0]->point().x, 3);
  EXPECT_EQ(copy->x, 1);
  auto asCell = std::static_pointer_cast<tarvine::CellInfo>(cell.clone());
  // The clone keeps its derived type when handled through the CellInfo base.
  EXPECT_TRUE(std::dynamic_pointer_cast<PartCellInfo>(asCell));
}

TEST(SlotTest, MatchIsAskedOfTheSlottingSlot) {
  tarvine::MxPoint origin;
  Slot slotting("n", Slot::TYPE_SLOTTING, origin);
  struct Case {
    const char* id;
    uint32_t type;
    bool match;
  } cases[] = {{"n", Slot::TYPE_KEYWAY, true}, {"n", Slot::TYPE_PASTE, true}, {"n", Slot::TYPE_GENERAL, false},
               {"m", Slot::TYPE_KEYWAY, false}, {"n", Slot::TYPE_SLOTTING, false}};
  // A slotting slot matches a keyway or paste slot of the same id, but not a general or another
  // slotting one.
  for (const auto& c : cases) EXPECT_EQ(slotting.isMatch(Slot(c.id, c.type, origin)), c.match) << c.id << c.type;
  // The relation is not symmetric: the same pair asked from the keyway's side does not match, so
  // the order of the two slots matters.
  EXPECT_FALSE(Slot("n", Slot::TYPE_KEYWAY, origin).isMatch(slotting));
}

TEST(SlotTest, KeepsItsOwnPoint) {
  tarvine::MxPoint p(1, 2, 3);
  Slot s("a", Slot::TYPE_KEYWAY, p);
  // The slot holds its own copy of the point, so moving p afterwards leaves x at 1.
  p.x = 50;
  EXPECT_EQ(s.point().x, 1);
  s.reset("b", Slot::TYPE_PASTE);
  EXPECT_EQ(s.id(), "b");
  // Resetting without a point clears the old one: z was 3 and is now 0.
  EXPECT_EQ(s.point().z, 0);
  s.resetByPoint(p);
  EXPECT_EQ(s.point().x, 50);
  Slot t("c", Slot::TYPE_GENERAL, tarvine::MxPoint());
  t.copyFrom(s);
  EXPECT_EQ(t.id(), "b");
  EXPECT_EQ(t.type(), Slot::TYPE_PASTE);
  EXPECT_EQ(t.point().y, 2);
}

TEST(FacingInfoTest, LastDefaultCellWins) {
  // Each flagged cell overwrites the index while reading, so with flags at positions 1 and 2 the
  // result is 2. Without a flag it stays 0.
  struct Case {
    const char* json;
    uint32_t index;
  } cases[] = {
      {R"({"degree":45,"cells":[{"id":"a","default":false},{"id":"b","default":true},{"id":"c","default":true}]})", 2},
      {R"({"degree":45,"cells":[{"id":"a"},{"id":"b"}]})", 0}};
  for (const auto& c : cases) {
    FacingInfo f;
    f.copyJSON(json(c.json));
    EXPECT_EQ(f.degree, 45);
    EXPECT_EQ(f.defaultIndex, c.index) << c.json;
    EXPECT_EQ(f.getDefaultCell(), f.cells[c.index]);
  }
  FacingInfo empty;
  empty.copyJSON(json(R"({"cells":[]})"));
  // The default index is 0 even for an empty list, so the lookup has to check the size and return
  // null.
  EXPECT_FALSE(empty.getDefaultCell());
  // Missing cells are an error, unlike an empty list of cells.
  EXPECT_THROW(FacingInfo().copyJSON(json(R"({"degree":0})")), NullReferenceError);
}

TEST(PartInfoTest, ReadsFacingsAndClonesDeeply) {
  PartInfo p;
  // The part's alias is read from the key "id", and its facings from the singular key "facing",
  // which has to be present.
  p.copyJSON(json(R"({"id":"head","label":"头","facing":[{"degree":0,"cells":[{"id":"1"}]},{"degree":90,"cells":[]}]})"));
  EXPECT_EQ(p.alias, "head");
  EXPECT_EQ(p.label, "头");
  ASSERT_EQ(p.facings.size(), 2u);
  EXPECT_EQ(p.getFacingInfoByDegree(90), p.facings[1]);
  EXPECT_FALSE(p.getFacingInfoByDegree(45));
  auto c = p.clone();
  EXPECT_NE(c->facings[0], p.facings[0]);
  EXPECT_NE(c->facings[0]->cells[0], p.facings[0]->cells[0]);
  EXPECT_EQ(c->facings[0]->cells[0]->id, "1");
  EXPECT_THROW(PartInfo().copyJSON(json(R"({"id":"x"})")), NullReferenceError);
}

// Only degrees strictly between 0 and 180 get a mirror, at 360 minus the degree, and only if the
// part did not already have that facing: 30 gets none because 330 exists, and 200 gets none at
// all. Mirrors added during the run are not counted as existing, so two facings of 90 give two of
// 270. New facings follow the old ones, in the order of their sources.
TEST(PartInfoTest, MirroredFacings) {
  struct Case {
    std::vector<int> before;
    std::vector<int> after;
  } cases[] = {
      {{0, 45, 90}, {0, 45, 90, 315, 270}},
      {{90, 270}, {90, 270}},
      {{30, 90, 150, 180, 330}, {30, 90, 150, 180, 330, 270, 210}},
      {{90, 90}, {90, 90, 270, 270}},
      {{0, 180, 200}, {0, 180, 200}},
  };
  for (const auto& c : cases) {
    PartInfo p;
    for (int d : c.before) {
      auto f = std::make_shared<FacingInfo>();
      f->degree = d;
      // The name records the source degree, so the check below can tell which facing a mirror came
      // from: the one at 270 must carry "t90".
      f->textureName = "t" + std::to_string(d);
      p.facings.push_back(f);
    }
    p.generateReverseFacings();
    std::vector<int> got;
    for (const auto& f : p.facings) got.push_back(f->degree);
    EXPECT_EQ(got, c.after);
    // The generated facings start right after the original ones, so only they are checked for the
    // reverse flag.
    for (size_t i = c.before.size(); i < p.facings.size(); ++i) {
      EXPECT_TRUE(p.facings[i]->reverse);
      EXPECT_EQ(p.facings[i]->textureName, "t" + std::to_string(360 - p.facings[i]->degree));
    }
  }
}
