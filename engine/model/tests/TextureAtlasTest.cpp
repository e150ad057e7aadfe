/*
 * Covers texture atlases, which map names to regions of one texture, in the general form and in
 * the form built from a character's facing data. Both take regions in pixels, divide them by the
 * texture's scale and answer lookups by name, but they differ in how a turned cell is reported.
 * Further tests cover name ordering, replacement, disposal and the refusal of bad numbers while
 * the atlas is being built.
 */
#include <gtest/gtest.h>

#include "engine/model/BundleTextureAtlas.h"
#include "engine/model/NullReferenceError.h"

using platform::Rectangle;
using platform::Value;
using tarvine::BundleAtlasInfo;
using tarvine::BundleTextureAtlas;
using tarvine::NullReferenceError;
using tarvine::TextureAtlas;

namespace {

std::shared_ptr<BundleAtlasInfo> atlasInfo(const char* json) {
  auto info = std::make_shared<BundleAtlasInfo>();
  info->copyJSON(Value::fromJson(json));
  return info;
}

void expectRect(const std::optional<Rectangle>& r, double x, double y, double w, double h) {
  // Stops the helper before an empty optional is dereferenced. It returns only from the helper, so
  // the calling test carries on.
  ASSERT_TRUE(r);
  EXPECT_EQ(r->x, x);
  EXPECT_EQ(r->y, y);
  EXPECT_EQ(r->width, w);
  EXPECT_EQ(r->height, h);
}

}  // namespace

// A region's name is the facing, "#" and the cell id, so "90#" as a prefix selects one whole
// facing. The part's alias is not in the name.
TEST(BundleTextureAtlasTest, RegionsAreNamedByFacingAndCell) {
  auto info = atlasInfo(R"({"facings":[{"index":0,"parts":[{"alias":"a","cells":[{"id":"1"},{"id":"2"}]}]},)"
                        R"({"index":90,"parts":[{"alias":"a","cells":[{"id":"1"},{"id":"2"}]}]}]})");
  // The JSON above gives no coordinates, and building the atlas refuses missing numbers, so they
  // are filled in first.
  for (auto& f : info->facings)
    for (auto& c : f->parts[0]->cells) c->x = c->y = c->width = c->height = 1;
  BundleTextureAtlas atlas(platform::Texture::empty(64, 64), info);
  EXPECT_EQ(atlas.getNames(), (std::vector<std::string>{"0#1", "0#2", "90#1", "90#2"}));
  EXPECT_EQ(atlas.getNames("90#"), (std::vector<std::string>{"90#1", "90#2"}));
  EXPECT_EQ(atlas.getTextures("90#").size(), 2u);
  EXPECT_EQ(atlas.getTextures("90#")[0], atlas.getTexture("90#1"));
  EXPECT_FALSE(atlas.getTexture("45#1"));
  EXPECT_FALSE(atlas.getFrame("0#1"));
}

TEST(BundleTextureAtlasTest, RegionsAreScaledAndTurnedCellsSwapTheirSides) {
  auto info = atlasInfo(R"({"facings":[{"index":45,"parts":[{"alias":"a","cells":[)"
                        R"({"id":"plain","x":10,"y":20,"width":100,"height":50},)"
                        R"({"id":"turned","x":10,"y":20,"width":100,"height":50,"rotated":true}]}]}]})");
  // At scale 2 the cell 10, 20, 100, 50 becomes 5, 10, 50, 25. The turned one has its sides
  // swapped as well, giving 25 by 50.
  BundleTextureAtlas atlas(platform::Texture::empty(256, 256, 2), info);
  expectRect(atlas.getRegion("45#plain"), 5, 10, 50, 25);
  expectRect(atlas.getRegion("45#turned"), 5, 10, 25, 50);
  // The turn shows only in the swapped sides, so code that also expects a rotation flag from this
  // kind of atlas will not get one.
  EXPECT_FALSE(atlas.getRotation("45#turned"));
  EXPECT_FALSE(atlas.getRegion("45#none"));
}

// Parts "a" and "b" both yield "0#1", because the alias is left out of the name. The later cell,
// at x 5, replaces the earlier one, so cell ids must be unique within a facing.
TEST(BundleTextureAtlasTest, TheSameCellIdTwiceKeepsTheLast) {
  auto info = atlasInfo(R"({"facings":[{"index":0,"parts":[{"alias":"a","cells":[{"id":"1","x":0,"y":0,"width":1,"height":1}]},)"
                        R"({"alias":"b","cells":[{"id":"1","x":5,"y":0,"width":1,"height":1}]}]}]})");
  BundleTextureAtlas atlas(platform::Texture::empty(16, 16), info);
  EXPECT_EQ(atlas.getNames().size(), 1u);
  EXPECT_EQ(atlas.getRegion("0#1")->x, 5);
}

TEST(BundleTextureAtlasTest, WrongDataOrNoTextureFail) {
  // An atlas may be built without data and filled later through parseAtlasData, which takes a
  // wrapped BundleAtlasInfo and refuses a plain map.
  BundleTextureAtlas atlas(platform::Texture::empty(16, 16), nullptr);
  EXPECT_THROW(atlas.parseAtlasData(Value::map()), NullReferenceError);
  auto info = atlasInfo(R"({"facings":[{"index":0,"parts":[{"alias":"a","cells":[{"id":"1","x":0,"y":0,"width":1,"height":1}]}]}]})");
  EXPECT_NO_THROW(atlas.parseAtlasData(Value(info)));
  EXPECT_THROW(BundleTextureAtlas(nullptr, info), NullReferenceError);
}

TEST(TextureAtlasTest, NamesAreSortedWithoutRegardToCase) {
  TextureAtlas atlas(platform::Texture::empty(32, 32));
  for (const char* name : {"b", "a", "C", "c", "B"}) atlas.addRegion(name, Rectangle(0, 0, 1, 1));
  // Names that differ only in case stay separate and sort with the capital first, whatever order
  // they were added in: "b" was added before "B".
  EXPECT_EQ(atlas.getNames(), (std::vector<std::string>{"a", "B", "b", "C", "c"}));
  // Removing after a listing checks that the next listing does not repeat the old one.
  atlas.removeRegion("a");
  EXPECT_EQ(atlas.getNames(), (std::vector<std::string>{"B", "b", "C", "c"}));
  std::vector<std::string> appended = {"first"};
  // Sorting ignores case but the prefix does not: "c" leaves out "C". Matches are added behind
  // what the list already holds.
  atlas.getNames("c", appended);
  EXPECT_EQ(appended, (std::vector<std::string>{"first", "c"}));
}

TEST(TextureAtlasTest, AddingReplacesAndKeepsFrameAndTurn) {
  TextureAtlas atlas(platform::Texture::empty(32, 32));
  atlas.addRegion("x", Rectangle(0, 0, 4, 4));
  // Keeping the old texture alive means the new one cannot reuse its address, so the comparison
  // below is reliable.
  auto old = atlas.getTexture("x");
  atlas.addRegion("x", Rectangle(1, 1, 8, 4), Rectangle(-1, -1, 10, 6), true);
  EXPECT_NE(atlas.getTexture("x"), old);
  expectRect(atlas.getFrame("x"), -1, -1, 10, 6);
  EXPECT_TRUE(atlas.getRotation("x"));
}

TEST(TextureAtlasTest, PlainParserReadsTextNumbersAndKeepsTheTurn) {
  Value data = Value::fromJson(R"({"cells":[{"id":"a","x":"4","y":"8px","width":16,"height":"2.5e1","rotated":"TRUE"},)"
                               R"({"id":"b","x":0,"y":0,"width":1,"height":1,"rotated":1}]})");
  TextureAtlas atlas(platform::Texture::empty(64, 64, 2), data);
  // Text is read up to the first character that is not part of a number, so "8px" is 8 and "2.5e1"
  // is 25; scale 2 halves them to 4 and 12.5. Unlike the bundle form, a turned cell keeps its
  // sides as given and reports the turn through getRotation.
  expectRect(atlas.getRegion("a"), 2, 4, 8, 12.5);
  EXPECT_TRUE(atlas.getRotation("a"));
  EXPECT_FALSE(atlas.getRotation("b"));  // "1" is not "true"
  EXPECT_THROW(TextureAtlas(platform::Texture::empty(8, 8), Value::fromJson(R"({"cells":[{"id":"a"}]})")),
               NullReferenceError);
  EXPECT_THROW(TextureAtlas(platform::Texture::empty(8, 8), Value::fromJson(R"({"other":1})")), NullReferenceError);
  EXPECT_TRUE(TextureAtlas::parseBool("TRUE"));
  EXPECT_FALSE(TextureAtlas::parseBool("1"));
}

TEST(TextureAtlasTest, DisposeReleasesEverything) {
  auto texture = platform::Texture::empty(8, 8);
  auto bitmap = platform::BitmapData::create(8, 8);
  TextureAtlas atlas(texture, Value(), bitmap);
  EXPECT_EQ(atlas.bitmapData(), bitmap);
  atlas.addRegion("a", Rectangle(0, 0, 1, 1));
  // The atlas disposes the texture it was given even though the test still holds it, so a texture
  // must not be shared with an atlas that may be disposed first. Later lookups throw; they do not
  // come back empty.
  atlas.dispose();
  EXPECT_FALSE(atlas.bitmapData());
  EXPECT_FALSE(atlas.texture());
  EXPECT_TRUE(texture->isDisposed());
  EXPECT_THROW(atlas.getTexture("a"), NullReferenceError);
  EXPECT_THROW(atlas.getNames(), NullReferenceError);
  EXPECT_THROW(atlas.getRegion("a"), NullReferenceError);
}

// Atlas numbers come from downloaded files: anything that is not a finite
// number in range is refused when the atlas is read, before any drawing.
TEST(TextureAtlasTest, NumbersOutOfRangeAreRefusedWhenRead) {
  // Each cell has one bad number: too large, not a number, infinite, negative in size, or missing.
  // All carry "rotated", since a cell without it can fail with a different error, as the bare
  // {"id":"a"} does above.
  const char* plainCells[] = {
      R"({"id":"a","x":0,"y":"1e40","width":5,"height":5,"rotated":false})",
      R"({"id":"a","x":"NaN","y":0,"width":5,"height":5,"rotated":false})",
      R"({"id":"a","x":0,"y":0,"width":"-Infinity","height":5,"rotated":false})",
      R"({"id":"a","x":0,"y":0,"width":5,"height":-1,"rotated":false})",
      R"({"id":"a","x":0,"y":0,"width":5,"rotated":false})",
  };
  for (const char* cell : plainCells) {
    Value data = Value::fromJson(std::string(R"({"cells":[)") + cell + "]}");
    EXPECT_THROW(TextureAtlas(platform::Texture::empty(8, 8), data), std::invalid_argument) << cell;
  }
  // A negative position, a position of 65536 and a zero width are still accepted; only sizes must
  // not be negative.
  EXPECT_NO_THROW(TextureAtlas(platform::Texture::empty(8, 8),
                               Value::fromJson(R"({"cells":[{"id":"a","x":-3,"y":65536,"width":0,"height":5,"rotated":false}]})")));

  const char* bundleCells[] = {
      R"({"id":"1","x":0,"y":1e40,"width":5,"height":5})",
      R"({"id":"1","x":0,"y":0,"width":5})",
      R"({"id":"1","x":-70000,"y":0,"width":5,"height":5,"rotated":true})",
  };
  for (const char* cell : bundleCells) {
    auto info = atlasInfo((std::string(R"({"facings":[{"index":0,"parts":[{"alias":"a","cells":[)") + cell + "]}]}]}").c_str());
    try {
      BundleTextureAtlas atlas(platform::Texture::empty(16, 16), info);
      ADD_FAILURE() << "accepted " << cell;
    } catch (const std::invalid_argument& e) {
      // The message has to name the region, so that a bad cell can be found in a large atlas.
      EXPECT_NE(std::string(e.what()).find("\"0#1\""), std::string::npos) << e.what();
    }
  }
}
