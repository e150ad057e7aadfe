/*
 * Checks the atlas description, from its root down through atlases, facings and parts to cells,
 * and the binary container that stores it behind an image. The description cases cover lookups,
 * default cells, deep clones and the regrouping of an atlas into part records. The container cases
 * pack an image with its JSON, then damage the result in several ways and expect one error type
 * for each.
 */
#include <gtest/gtest.h>

#include "engine/model/AtlasContainer.h"
#include "engine/model/NullReferenceError.h"
#include "engine/model/TextureAtlasesInfo.h"

using platform::ByteArray;
using platform::Value;
using tarvine::AtlasContainer;
using tarvine::BundleAtlasInfo;
using tarvine::FacingAtlasInfo;
using tarvine::PartAtlasInfo;
using tarvine::TextureAtlasesInfo;

namespace {

Value json(const char* text) { return Value::fromJson(text); }

// Two facings, each with the parts "body" and "head" holding cells 1 and 2.
const char* kTwoFacings =
    R"({"index":0,"facings":[)"
    R"({"index":0,"parts":[{"alias":"body","cells":[{"id":"1","default":true}]},{"alias":"head","cells":[{"id":"2"}]}]},)"
    R"({"index":45,"parts":[{"alias":"body","cells":[{"id":"1"}]},{"alias":"head","cells":[{"id":"2","default":true}]}]}]})";

}  // namespace

TEST(AtlasInfoTest, EmptyDescription) {
  TextureAtlasesInfo info;
  info.copyJSON(json(R"({"id":"200000000000000000001"})"));
  EXPECT_TRUE(info.atlases.empty());
  EXPECT_FALSE(info.getTextureAtlasByIndex(0));
  EXPECT_EQ(info.toJSON().toJson(), R"({"id":"200000000000000000001","atlases":[]})");
  EXPECT_THROW(info.copyJSON(Value(nullptr)), tarvine::NullReferenceError);
  // Null is refused both as the whole description and as an element of the list, whereas a missing
  // list is read as empty.
  EXPECT_THROW(info.copyJSON(json(R"({"atlases":[null]})")), tarvine::NullReferenceError);
}

TEST(AtlasInfoTest, AtlasByIndexPrefersItsPosition) {
  TextureAtlasesInfo info;
  // No atlas sits at its own index here: 2 is at position 0, 0 at position 1 and 1 at position 2.
  // The positional shortcut fails each time, so the search has to find them.
  info.copyJSON(json(R"({"atlases":[{"index":2},{"index":0},{"index":1}]})"));
  EXPECT_EQ(info.getTextureAtlasByIndex(2), info.atlases[0]);
  EXPECT_EQ(info.getTextureAtlasByIndex(1), info.atlases[2]);
  EXPECT_EQ(info.getTextureAtlasByIndex(0), info.atlases[1]);
  EXPECT_FALSE(info.getTextureAtlasByIndex(3));
  TextureAtlasesInfo ordered;
  ordered.copyJSON(json(R"({"atlases":[{"index":0},{"index":1}]})"));
  EXPECT_EQ(ordered.getTextureAtlasByIndex(1), ordered.atlases[1]);
}

TEST(AtlasInfoTest, PartDefaultCellAndLookups) {
  PartAtlasInfo part;
  part.copyJSON(json(R"({"alias":"arm","cells":[{"id":"a","default":false},{"id":"b","default":true},{"id":"c"}]})"));
  // The default index is derived while reading, from the flag on the cell at position 1. It is not
  // written as a key of its own; the flag on the cell carries it.
  EXPECT_EQ(part.defaultIndex, 1u);
  EXPECT_EQ(part.getDefaultCell(), part.cells[1]);
  EXPECT_EQ(part.getCellById("c"), part.cells[2]);
  EXPECT_FALSE(part.getCellById("d"));
  EXPECT_FALSE(part.toJSON().has("defaultIndex"));
  PartAtlasInfo none;
  none.copyJSON(json(R"({"alias":"x","cells":[{"id":"a"}]})"));
  // With no flagged cell the default is the first one.
  EXPECT_EQ(none.defaultIndex, 0u);
  auto clone = part.clone();
  EXPECT_EQ(clone->defaultIndex, 1u);
  EXPECT_NE(clone->cells[0], part.cells[0]);

  FacingAtlasInfo facing;
  facing.copyJSON(json(R"({"index":90,"parts":[{"alias":"a"},{"alias":"b"}]})"));
  EXPECT_EQ(facing.getPartByAlias("b"), facing.parts[1]);
  EXPECT_EQ(facing.getPartByIndex(0), facing.parts[0]);
  // Positions below and above the list give null, so callers can probe without checking the size.
  EXPECT_FALSE(facing.getPartByIndex(-1));
  EXPECT_FALSE(facing.getPartByIndex(2));
}

TEST(AtlasInfoTest, MergingIntoPartsSharesCells) {
  BundleAtlasInfo atlas;
  atlas.copyJSON(json(kTwoFacings));
  EXPECT_EQ(atlas.getFacingByIndex(45), atlas.facings[1]);
  // Turns facings that hold parts into parts that hold facings: two facings with the same two
  // aliases give two parts with two facings each.
  auto parts = atlas.toPartInfos("200000000000000000001_0000600.xmlpng");
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0]->alias, "body");
  EXPECT_EQ(parts[1]->alias, "head");
  for (const auto& p : parts) {
    ASSERT_EQ(p->facings.size(), 2u);
    EXPECT_EQ(p->facings[0]->degree, 0);
    EXPECT_EQ(p->facings[1]->degree, 45);
    EXPECT_EQ(p->facings[0]->textureName, "200000000000000000001_0000600.xmlpng");
    EXPECT_FALSE(p->label);
  }
  EXPECT_EQ(parts[1]->facings[1]->defaultIndex, 0u);  // the part record of facing 45 has default 0
  // The part records point at the atlas's own cells, so changing a cell through one changes it for
  // the other.
  EXPECT_EQ(parts[1]->facings[0]->cells[0], atlas.facings[0]->parts[1]->cells[0]);

  // A second merge matches parts by alias and facings by degree. The counts of both stay at 2, the
  // body's cells at facing 0 grow from 1 to 2, and the first texture name is kept.
  atlas.toPartInfos("other", parts);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0]->facings.size(), 2u);
  EXPECT_EQ(parts[0]->facings[0]->cells.size(), 2u);
  EXPECT_EQ(parts[0]->facings[0]->textureName, "200000000000000000001_0000600.xmlpng");

  std::vector<tarvine::PartInfoRef> untouched;
  TextureAtlasesInfo().toPartInfos("x", untouched);
  EXPECT_TRUE(untouched.empty());
}

TEST(AtlasInfoTest, JsonRoundTripAndClone) {
  TextureAtlasesInfo info;
  const char* cell = R"({"id":"1","x":1,"y":2,"width":3,"height":4,"ox":5,"oy":6,"originalWidth":7,"originalHeight":8,)"
                     R"("rotated":true,"default":true,"links":[{"id":"n","type":2,"x":1,"y":1}]})";
  info.copyJSON(Value::fromJson(std::string(R"({"id":"2","atlases":[{"index":0,"facings":[{"index":90,"parts":[)") +
                                R"({"alias":"a","cells":[)" + cell + "]}]}]}]}"));
  std::string once = info.toJSON().toJson();
  TextureAtlasesInfo back;
  back.copyJSON(Value::fromJson(once));
  // Output is compared with output, so the key order and spacing of the source literal do not
  // matter.
  EXPECT_EQ(back.toJSON().toJson(), once);
  auto c = info.atlases[0]->clone();
  EXPECT_EQ(c->toJSON().toJson(), info.atlases[0]->toJSON().toJson());
  EXPECT_NE(c->facings[0]->parts[0], info.atlases[0]->facings[0]->parts[0]);
}

TEST(AtlasContainerTest, PacksAndUnpacks) {
  ByteArray image(std::vector<uint8_t>{0x89, 'P', 'N', 'G', 1, 2, 3});
  Value atlas = json(R"({"id":"200000000000000000001","atlases":[]})");
  auto packed = AtlasContainer::pack(image, atlas);
  const auto& v = packed->vector();
  // The last four bytes hold, high byte first, the length of the packed description that lies
  // between the image and this trailer.
  int32_t trailer = (v[v.size() - 4] << 24) | (v[v.size() - 3] << 16) | (v[v.size() - 2] << 8) | v[v.size() - 1];
  EXPECT_EQ(static_cast<size_t>(trailer), v.size() - 4 - image.length());
  auto contents = AtlasContainer::unpack(*packed);
  EXPECT_EQ(contents.image->vector(), image.vector());
  EXPECT_EQ(contents.atlasData.toJson(), atlas.toJson());
}

TEST(AtlasContainerTest, BrokenContainersFailClearly) {
  ByteArray image(std::vector<uint8_t>(10, 7));
  auto packed = AtlasContainer::pack(image, json(R"({"id":"x"})"));
  // Replaces the trailer on a copy, so each case starts from a valid container. The position is
  // moved to the new end because writeInt writes at the current position.
  auto withTrailer = [&](int32_t value) {
    auto b = std::make_shared<ByteArray>(packed->vector());
    b->setLength(b->length() - 4);
    b->setPosition(b->length());
    b->writeInt(value);
    return b;
  };
  // With a total length L, a trailer of L puts the start of the data at L - 4 - L = -4, and one of
  // L - 4 leaves no bytes for the image. Cutting off 6 bytes removes the trailer and two bytes of
  // data, so packed data is read as the length. A trailer of 8 starts in the middle of the zlib
  // stream.
  std::vector<std::pair<const char*, platform::ByteArrayRef>> broken = {
      {"shorter than the trailer", std::make_shared<ByteArray>(std::vector<uint8_t>{0, 0, 1})},
      {"trailer before the file", withTrailer(static_cast<int32_t>(packed->length()))},
      {"negative trailer", withTrailer(-1)},
      {"zero trailer", withTrailer(0)},
      {"no image", withTrailer(static_cast<int32_t>(packed->length() - 4))},
      {"truncated", std::make_shared<ByteArray>(packed->data(), packed->length() - 6)},
      {"not zlib", withTrailer(8)},
  };
  for (const auto& [what, bytes] : broken) EXPECT_THROW(AtlasContainer::unpack(*bytes), AtlasContainer::FormatError) << what;

  ByteArray notJson;
  notJson.writeUTFBytes("{broken");
  auto packedBad = AtlasContainer::pack(image, Value("placeholder"));
  ByteArray bad;
  bad.writeBytes(image);
  // The text is compressed properly, so unpacking gets past zlib and fails at the JSON.
  // Compression has to come before the write and the length below, since the trailer counts
  // compressed bytes.
  notJson.compress();
  bad.writeBytes(notJson);
  bad.writeInt(static_cast<int32_t>(notJson.length()));
  EXPECT_THROW(AtlasContainer::unpack(bad), AtlasContainer::FormatError);
  EXPECT_THROW(AtlasContainer::unpack(*packedBad), AtlasContainer::FormatError);  // JSON, but not an object
}
