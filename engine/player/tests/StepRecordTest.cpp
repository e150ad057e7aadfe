/*
 * Reads step records from JSON, writes them back and compares the text, so key order and number
 * format are part of what is checked. Many cases build a record from kFull through record() and
 * then copy, clear, search or change it. A JSON round trip keeps a character's type while clone()
 * and copyFrom() do not, which is why copies are compared with copiedFull(). Action arguments are
 * reference values, so the copy cases also check which array object is held, not just its content.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "engine/foundation/Json.h"
#include "engine/model/NullReferenceError.h"
#include "engine/player/StepItemInfo.h"

namespace tarvine {
namespace {

using platform::Value;

// Must stay exactly as the writer prints it, since tests compare it as a string. The two
// characters share one id but differ in alias, which the lookups by id rely on, and scene I0
// appears just in the snapshot list.
const char* kFull =
    R"({"a":"E1","s":4,"c":{"a":"Camera","x":0.5,"y":-1,"z":2,"f":35,"s":1.5},"sc":{"a":null,"x":0,"y":0,"z":0,"f":40,"s":0},)"
    R"("r":[{"a":"I1","c":16711680,"i":"920000000000000000001","b":[)"
    R"({"i":"200000000000000000001","a":"B1","x":0.1,"y":0.2,"z":0.3,"s":1.25,"f":270,"ai":["930000000000000000001",1,true,[{"id":"x","facing":45}]],"ais":["930000000000000000002"],"o":"G1","t":2},)"
    R"({"i":"200000000000000000001","a":"B2","x":0,"y":0,"z":0,"s":1,"f":0,"ai":[],"ais":[],"o":null,"t":0}]}],)"
    R"("sr":[{"a":"I0","c":0,"i":null,"b":[]}]})";

// kFull as copies write it: a character's type is not copied.
std::string copiedFull() {
  // Replaces the five characters of the first match, which belongs to B1; B2 already has type 0.
  std::string s = kFull;
  s.replace(s.find(R"("t":2)"), 5, R"("t":0)");
  return s;
}

std::shared_ptr<StepItemInfo> record(const std::string& json) {
  auto step = std::make_shared<StepItemInfo>();
  step->copyJSON(Json::decode(json));
  return step;
}

TEST(StepRecordJson, FullRecordRoundTrips) {
  auto step = record(kFull);
  EXPECT_EQ(step->alias, "E1");
  EXPECT_EQ(step->status, StepItemInfo::STATUS_UPDATED);
  EXPECT_EQ(step->camera->focal, 35);
  ASSERT_EQ(step->scenes.size(), 1u);
  ASSERT_EQ(step->scenes[0]->bundles.size(), 2u);
  const auto& b1 = *step->scenes[0]->bundles[0];
  EXPECT_EQ(b1.facing, 270);
  EXPECT_EQ(b1.owner, "G1");
  EXPECT_EQ(b1.type, 2);
  EXPECT_EQ(b1.mainAnimArg().at(0).str(), "930000000000000000001");
  EXPECT_EQ(Json::encode(step->toJSON()), kFull);

  // Reads the value from toJSON() directly, without going through text.
  auto fresh = std::make_shared<StepItemInfo>();
  fresh->copyJSON(step->toJSON());
  EXPECT_EQ(Json::encode(fresh->toJSON()), kFull);
  // A reflected record is written by the JSON writer through its toJSON.
  EXPECT_EQ(Value::array({Value(step)}).toJson(), std::string("[") + kFull + "]");
}

// Missing keys do not share one default: camera and character coordinates become NaN, while
// status, colour and facing become 0.
TEST(StepRecordJson, AbsentKeysAndDefaults) {
  auto step = record(R"({"c":{},"sc":{"x":1},"r":[{"a":"I1"}]})");
  EXPECT_FALSE(step->alias);
  EXPECT_EQ(step->status, 0);
  EXPECT_FALSE(step->camera->alias);
  EXPECT_TRUE(std::isnan(step->camera->x) && std::isnan(step->camera->focal));
  EXPECT_EQ(step->snapshotCamera->x, 1);
  ASSERT_EQ(step->scenes.size(), 1u);
  EXPECT_TRUE(step->scenes[0]->bundles.empty());
  EXPECT_EQ(step->scenes[0]->color, 0u);

  auto bundle = record(R"({"c":{},"sc":{},"r":[{"a":"I1","b":[{"i":"200000000000000000001","a":"B1"}]}]})")
                    ->scenes[0]
                    ->bundles[0];
  EXPECT_TRUE(std::isnan(bundle->x) && std::isnan(bundle->y) && std::isnan(bundle->z) &&
              std::isnan(bundle->scale));
  EXPECT_EQ(bundle->facing, 0);
  EXPECT_EQ(bundle->mainAnimArg().length(), 0u);
  EXPECT_EQ(bundle->secondAnimArg().length(), 0u);
  EXPECT_FALSE(bundle->owner);

  // No "a" key for a null or empty alias.
  auto plain = std::make_shared<StepItemInfo>();
  // A step leaves the key out, unlike a camera or a character's owner, which are written as null.
  EXPECT_FALSE(plain->toJSON().has("a"));
  plain->alias = "";
  EXPECT_FALSE(plain->toJSON().has("a"));
}

TEST(StepRecordJson, SceneColourWrapsToUint32) {
  struct Case {
    const char* json;
    // Colours wrap modulo 2^32: 4294967297 is 2^32 + 1 and gives 1, and -1 gives 4294967295. A
    // numeric string is converted first.
    uint32_t color;
  } cases[] = {{R"({"c":4294967297})", 1u}, {R"({"c":-1})", 4294967295u}, {R"({"c":"255"})", 255u}};
  for (const auto& c : cases) {
    StepSceneInfo scene;
    scene.copyJSON(Json::decode(c.json));
    EXPECT_EQ(scene.color, c.color) << c.json;
  }
}

// copyJSON() does not empty the scene lists, so reading one scene twice gives two. A record that
// is reused needs clear() first if the old scenes must go.
TEST(StepRecordJson, CopyJsonAppendsToExistingScenes) {
  auto step = record(kFull);
  step->copyJSON(Json::decode(kFull));
  EXPECT_EQ(step->scenes.size(), 2u);
  EXPECT_EQ(step->snapshotScenes.size(), 2u);
}

TEST(StepRecordJson, InvalidInputsFail) {
  const char* missing[] = {
      R"({"s":1})",                               // no cameras
      R"({"c":{},"sc":null})",                    // null camera
      R"({"c":{},"sc":{},"r":[null]})",           // null scene
      R"({"c":{},"sc":{},"sr":[{"b":[null]}]})",  // null character
  };
  for (const char* json : missing) EXPECT_THROW(record(json), NullReferenceError) << json;
  EXPECT_THROW(StepItemInfo().copyJSON(Value()), NullReferenceError);
  // Action lists that are not arrays.
  for (const char* json :
       {R"({"c":{},"sc":{},"r":[{"b":[{"ai":5}]}]})", R"({"c":{},"sc":{},"r":[{"b":[{"ais":"x"}]}]})"})
    EXPECT_THROW(record(json), std::invalid_argument) << json;
  // A null action list leaves the list as it was.
  StepBundleInfo b;
  // Gives the list one entry, so that keeping it can be told apart from resetting it to empty.
  b.setMainAnimArg(Value::array({"a"}));
  b.copyJSON(Json::decode(R"({"ai":null})"));
  EXPECT_EQ(b.mainAnimArg().length(), 1u);
  // A character still holding its NaN defaults cannot be written as JSON.
  EXPECT_THROW(Json::encode(StepBundleInfo().toJSON()), platform::JsonError);
}

TEST(StepRecordCopies, CloneSharesNothing) {
  auto step = record(kFull);
  step->duration = 3;
  auto copy = step->clone();
  EXPECT_EQ(Json::encode(copy->toJSON()), copiedFull());
  // clone() leaves the duration at 0, whereas copyFrom() below carries it over.
  EXPECT_EQ(copy->duration, 0);
  EXPECT_NE(copy->camera, step->camera);
  EXPECT_NE(copy->scenes[0], step->scenes[0]);
  EXPECT_NE(copy->scenes[0]->bundles[0], step->scenes[0]->bundles[0]);
  EXPECT_FALSE(
      copy->scenes[0]->bundles[0]->mainAnimArg().sameReference(step->scenes[0]->bundles[0]->mainAnimArg()));

  // Changes the copy at three depths: the camera, an object nested inside the action arguments,
  // and the snapshot list. The source must still print as kFull, which a shallow copy of the
  // arguments would break.
  copy->camera->x = 9;
  copy->scenes[0]->bundles[0]->mainAnimArg().at(3).at(0).set("facing", 90);
  copy->snapshotScenes.clear();
  EXPECT_EQ(Json::encode(step->toJSON()), kFull);

  // The clone of a character has type 0.
  EXPECT_EQ(step->scenes[0]->bundles[0]->clone()->type, 0);
}

TEST(StepRecordCopies, CopyFromKeepsOwnObjects) {
  auto source = record(kFull);
  source->duration = 2.5;
  auto target = std::make_shared<StepItemInfo>();
  auto camera = target->camera;
  target->copyFrom(source);
  EXPECT_EQ(target->camera, camera);
  EXPECT_EQ(target->duration, 2.5);
  EXPECT_EQ(Json::encode(target->toJSON()), copiedFull());
  EXPECT_NE(target->scenes[0], source->scenes[0]);
  // Null and the record itself are accepted as sources and change nothing. Passing its own scene
  // list matters because clearing the target before copying would empty the source as well.
  target->copyFrom(nullptr);
  target->copyFrom(target);
  target->scenesCopyFrom(target->scenes);
  EXPECT_EQ(Json::encode(target->toJSON()), copiedFull());

  // Character copyFrom leaves the target's type and copies arrays into its own.
  StepBundleInfo into;
  into.type = 7;
  // Refers to the same array as the character, so the check below can tell filling it from
  // replacing it.
  auto ownArray = into.mainAnimArg();
  into.copyFrom(*source->scenes[0]->bundles[0]);
  EXPECT_EQ(into.type, 7);
  EXPECT_TRUE(into.mainAnimArg().sameReference(ownArray));
  EXPECT_EQ(into.mainAnimArg().toJson(), source->scenes[0]->bundles[0]->mainAnimArg().toJson());
}

TEST(StepRecordCopies, ClearResetsToAbnormal) {
  auto step = record(kFull);
  step->duration = 1;
  step->clear();
  EXPECT_EQ(step->status, StepItemInfo::STATUS_ABNORMAL);
  EXPECT_FALSE(step->alias);
  EXPECT_EQ(step->duration, 0);
  EXPECT_TRUE(step->scenes.empty() && step->snapshotScenes.empty());
  EXPECT_FALSE(step->camera->alias);
  // After clear() the numbers are usable defaults, 0 and a focal of 40, not the NaN that absent
  // JSON keys leave.
  EXPECT_EQ(step->camera->x, 0);
  EXPECT_EQ(step->camera->focal, 40);
}

TEST(StepRecordLookups, ScenesAndCharacters) {
  auto step = record(kFull);
  EXPECT_EQ(step->getSceneInfoByAlias("I1"), step->scenes[0]);
  // Current and snapshot scenes are searched separately, so I0 is not found here.
  EXPECT_EQ(step->getSceneInfoByAlias("I0"), nullptr);
  EXPECT_EQ(step->getSnapshotSceneInfoByAlias("I0"), step->snapshotScenes[0]);
  EXPECT_EQ(step->getBundleInfoByAlias("I1", "B2"), step->scenes[0]->bundles[1]);
  EXPECT_EQ(step->getBundleInfoByAlias("I9", "B2"), nullptr);
  EXPECT_EQ(step->getSnapshotBundleInfoByAlias("I0", "B1"), nullptr);
  EXPECT_EQ(step->loadBundleInfoById("I1", "200000000000000000001").size(), 2u);
  EXPECT_TRUE(step->loadBundleInfoById("I9", "200000000000000000001").empty());

  StepBundleList out;
  // The owner here is matched against the scene's own id, not the character's owner field, which
  // holds G1 or null.
  step->loadBundleInfoByIdAndOwner("I1", "200000000000000000001", "920000000000000000009", out);
  EXPECT_TRUE(out.empty());
  step->loadBundleInfoByIdAndOwner("I1", "200000000000000000001", "920000000000000000001", out);
  // Results are appended to the caller's list: two matches, asked for twice, make four.
  step->loadBundleInfoByIdAndOwner("I1", "200000000000000000001", "920000000000000000001", out);
  EXPECT_EQ(out.size(), 4u);

  auto& scene = *step->scenes[0];
  StepBundleInfo change;
  change.alias = "B2";
  change.x = 0.75;
  change.type = 5;
  // The alias picks the stored character, which is updated in place and returned. Its type stays 0
  // although the change carries 5.
  auto merged = scene.mergeBundleInfo(change);
  EXPECT_EQ(merged, scene.bundles[1]);
  EXPECT_EQ(merged->x, 0.75);
  EXPECT_EQ(merged->type, 0);
  change.alias = "B9";
  // An unknown alias gives null and adds no character.
  EXPECT_EQ(scene.mergeBundleInfo(change), nullptr);
  EXPECT_EQ(scene.bundles.size(), 2u);

  scene.delBundleInfoByAlias("B9");
  scene.delBundleInfoByAlias("B1");
  ASSERT_EQ(scene.bundles.size(), 1u);
  EXPECT_EQ(scene.bundles[0]->alias, "B2");
}

TEST(StepRecordArguments, SettersKeepIdentityAndCopyDeeply) {
  StepBundleInfo b;
  // Copying a Value that holds an array copies the reference, so this still names the character's
  // own array.
  Value own = b.mainAnimArg();
  Value holds = Value::array({Value::map({{"id", "x"}})});
  Value given = Value::array({"930000000000000000001", holds});
  b.setMainAnimArg(given);
  EXPECT_TRUE(b.mainAnimArg().sameReference(own));
  EXPECT_FALSE(b.mainAnimArg().at(1).sameReference(holds));
  // Changing the nested object after the call must not reach the stored arguments.
  holds.at(0).set("id", "y");
  EXPECT_EQ(b.mainAnimArg().toJson(), R"(["930000000000000000001",[{"id":"x"}]])");
  // Null is ignored, and handing the character its own array must not empty it, so both entries
  // remain.
  b.setMainAnimArg(Value(nullptr));
  b.setMainAnimArg(b.mainAnimArg());
  EXPECT_EQ(b.mainAnimArg().length(), 2u);
  EXPECT_THROW(b.setSecondAnimArg(Value(3)), std::invalid_argument);
}

TEST(StepCamera, CopyAndClear) {
  StepCameraInfo c;
  c.copyJSON(Json::decode(R"({"a":"Camera","x":1,"y":2,"z":3,"f":20,"s":4})"));
  auto copy = c.clone();
  EXPECT_EQ(Json::encode(copy->toJSON()), R"({"a":"Camera","x":1,"y":2,"z":3,"f":20,"s":4})");
  StepCameraInfo other;
  other.copyFrom(c);
  EXPECT_EQ(other.speed, 4);
  // The copies were made before this, and a cleared camera prints its alias as null instead of
  // leaving the key out.
  c.clear();
  EXPECT_EQ(Json::encode(c.toJSON()), R"({"a":null,"x":0,"y":0,"z":0,"f":40,"s":0})");
}

}  // namespace
}  // namespace tarvine
