// A facing atlas that arrives replaces the facings it describes in its
// character's record, and leaves every record it was given untouched.

#include <gtest/gtest.h>

#include "engine/model/FacingMerge.h"

using platform::Value;
using tarvine::BundleAtlasInfo;
using tarvine::BundleInfo;
using tarvine::FacingMerge;

namespace {

// One atlas of the given facing: parts "body" (cells b1, b2) and "head" (cell h1).
BundleAtlasInfo atlasOf(int facing, const char* tag) {
  std::string t = tag;
  BundleAtlasInfo atlas;
  atlas.copyJSON(Value::fromJson(R"({"index":0,"facings":[{"index":)" + std::to_string(facing) +
                                 R"(,"parts":[{"alias":"body","cells":[{"id":"b1)" + t + R"("},{"id":"b2)" +
                                 t + R"("}]},{"alias":"head","cells":[{"id":"h1)" + t + R"("}]}]}]})"));
  return atlas;
}

}  // namespace

TEST(FacingMergeTest, AnAtlasReplacesItsOwnFacingsAndKeepsTheOthers) {
  BundleInfo bundle;
  FacingMerge::apply(bundle, "c_0000600.xmlpng", atlasOf(0, "a"));
  FacingMerge::apply(bundle, "c_0450600.xmlpng", atlasOf(45, "a"));
  ASSERT_EQ(bundle.partInfos.size(), 2u);
  ASSERT_EQ(bundle.partInfos[0]->facings.size(), 2u);

  // Loaded again (a restored or reloaded atlas): facing 0 is replaced, not doubled.
  auto before = bundle.partInfos;
  auto oldBody = before[0];
  auto oldFacing0 = oldBody->facings[0];
  auto oldFacing45 = oldBody->facings[1];
  FacingMerge::apply(bundle, "c_0000600.xmlpng", atlasOf(0, "b"));

  const auto& body = bundle.partInfos[0];
  EXPECT_EQ(body->alias, "body");
  ASSERT_EQ(body->facings.size(), 2u);
  EXPECT_EQ(body->facings[0], oldFacing45);  // the other atlas's facing stays (shared)
  EXPECT_EQ(body->facings[1]->degree, 0);
  ASSERT_EQ(body->facings[1]->cells.size(), 2u);
  EXPECT_EQ(body->facings[1]->cells[0]->id, "b1b");
  EXPECT_EQ(body->facings[1]->textureName, "c_0000600.xmlpng");

  // What a holder of the old list sees did not change under it.
  EXPECT_NE(body, oldBody);
  ASSERT_EQ(oldBody->facings.size(), 2u);
  EXPECT_EQ(oldBody->facings[0], oldFacing0);
  ASSERT_EQ(oldFacing0->cells.size(), 2u);
  EXPECT_EQ(oldFacing0->cells[0]->id, "b1a");
}

TEST(FacingMergeTest, MergedPartsChangeNothingGiven) {
  BundleInfo bundle;
  FacingMerge::apply(bundle, "c_0000600.xmlpng", atlasOf(0, "a"));
  auto parts = bundle.partInfos;
  auto merged = FacingMerge::mergedParts(parts, "c_0900600.xmlpng", atlasOf(90, "x"));
  EXPECT_EQ(bundle.partInfos, parts);
  ASSERT_EQ(parts[0]->facings.size(), 1u);
  ASSERT_EQ(merged.size(), 2u);
  ASSERT_EQ(merged[0]->facings.size(), 2u);
  EXPECT_EQ(merged[0]->facings[0], parts[0]->facings[0]);
  EXPECT_EQ(merged[0]->facings[1]->degree, 90);
  EXPECT_TRUE(FacingMerge::mergedParts({}, "n", BundleAtlasInfo()).empty());
}
