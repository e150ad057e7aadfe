/*
 * Checks how a scene record is read from JSON, written back, cloned and turned into uniform
 * placement entries. Tests mostly go through read(), which fills a new record with copyJSON;
 * getBundleInfos then derives its entries from the raw bundles list. Reading is lenient about
 * wrongly typed numbers but not about a missing point or null input.
 */
#include <gtest/gtest.h>

#include "engine/model/NullReferenceError.h"
#include "engine/model/SceneInfo.h"

using platform::Value;
using tarvine::SceneInfo;

namespace {
SceneInfo read(const char* text) {
  SceneInfo s;
  s.copyJSON(Value::fromJson(text));
  return s;
}
}  // namespace

// Missing and 0 both give white, so black cannot be read from a file. Text, negative and
// fractional values give 0 instead: 3355443 is 0x333333, but "3355443" in quotes is 0.
TEST(SceneInfoTest, ColourReadsWhiteWhenMissingOrZero) {
  struct Case {
    const char* json;
    uint32_t color;
  } cases[] = {{"{}", 0xFFFFFF},
               {R"({"color":0})", 0xFFFFFF},
               {R"({"color":3355443})", 0x333333},
               {R"({"color":"3355443"})", 0},
               {R"({"color":-5})", 0},
               {R"({"color":1.5})", 0}};
  for (const auto& c : cases) EXPECT_EQ(read(c.json).color, c.color) << c.json;
}

TEST(SceneInfoTest, FixedStageValuesStayOutOfTheJson) {
  SceneInfo fresh;
  EXPECT_EQ(fresh.stageWidth, 854);
  EXPECT_EQ(fresh.stageHeight, 480);
  EXPECT_EQ(fresh.imagePixel, 600);
  // Lists absent from the input are still written, as empty arrays.
  Value out = read(R"({"id":"920000000000000000001","color":255,"camera":{"x":1}})").toJSON();
  EXPECT_EQ(out.keys(), (std::vector<std::string>{"id", "color", "paths", "bundles", "camera"}));
  EXPECT_EQ(out.toJson(), R"({"id":"920000000000000000001","color":255,"paths":[],"bundles":[],"camera":{"x":1}})");
}

// copyJSON appends to bundles, 1 + 1 = 2 here, so a reload needs a new record.
TEST(SceneInfoTest, ReadingTwiceDoublesThePlacements) {
  SceneInfo s = read(R"({"bundles":[{"id":"a","point":[0,0,0]}]})");
  s.copyJSON(Value::fromJson(R"({"bundles":[{"id":"b","point":[0,0,0]}]})"));
  EXPECT_EQ(s.bundles.length(), 2u);
  EXPECT_TRUE(read("{}").getBundleInfos().length() == 0);
  EXPECT_TRUE(read("{}").camera.isNull());
}

// Only real numbers count: scale "2" and coordinate "2" become 0, as do missing coordinates and
// the fractional facing 45.5. An empty point is accepted, whereas an absent one throws.
TEST(SceneInfoTest, PlacementsBecomeUniform) {
  SceneInfo s = read(R"({"bundles":[{"id":7,"facing":270,"scale":0.5,"point":[1,2],"a":["x","y"]},)"
                     R"({"id":"b","facing":null,"scale":"2","point":[1,"2",3]},{"id":"c","facing":45.5,"point":[]}]})");
  Value infos = s.getBundleInfos();
  ASSERT_EQ(infos.length(), 3u);
  EXPECT_EQ(infos.at(0).toJson(), R"({"id":"7","facing":270,"scale":0.5,"x":1,"y":2,"z":0,"a":["x","y"]})");
  EXPECT_TRUE(infos.at(0).get("a").sameReference(s.bundles.at(0).get("a")));
  EXPECT_EQ(infos.at(1).toJson(), R"({"id":"b","facing":0,"scale":0,"x":1,"y":0,"z":3,"a":[]})");
  EXPECT_EQ(infos.at(2).get("facing").toNumber(), 0);
  s.bundles.push(Value::fromJson(R"({"id":"d"})"));
  EXPECT_THROW(s.getBundleInfos(), tarvine::NullReferenceError);
}

TEST(SceneInfoTest, CloneSharesElementsAndCamera) {
  SceneInfo s = read(R"({"id":"t","color":1,"paths":[{"p":1}],"bundles":[{"id":"a","point":[0,0,0]}],"camera":{"x":1}})");
  // Set away from the default 600, so the clone's 300 proves that fields kept out of the JSON are
  // copied too.
  s.imagePixel = 300;
  auto c = s.clone();
  EXPECT_EQ(c->id, "t");
  EXPECT_EQ(c->color, 1u);
  EXPECT_EQ(c->imagePixel, 300);
  EXPECT_FALSE(c->bundles.sameReference(s.bundles));
  // The list is the clone's own but its entries are shared, so editing an entry in place shows in
  // both records.
  EXPECT_TRUE(c->bundles.at(0).sameReference(s.bundles.at(0)));
  EXPECT_TRUE(c->camera.sameReference(s.camera));
  EXPECT_THROW(SceneInfo().copyJSON(Value()), tarvine::NullReferenceError);
}
