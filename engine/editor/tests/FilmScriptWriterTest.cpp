// Writing a film back as text: the lines, the script section, and the
// materials listed while the lines are written.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/assets/AssetManager.h"
#include "engine/editor/FilmScriptWriter.h"
#include "engine/editor/StepList.h"
#include "engine/foundation/Json.h"
#include "engine/model/AnimInfo.h"
#include "engine/player/PlayScript.h"

namespace tarvine {
namespace {

using platform::Value;

// An item without an object, passed as std::nullopt, is written as a bare call such as finality().
// A delay left at 0 puts no d= in front of the line.
PlayScriptItemRef call(Text object, std::string fun, Value args, double delay = 0) {
  auto item = std::make_shared<PlayScriptItem>();
  item->object = std::move(object);
  item->fun = std::move(fun);
  item->setArg(args);
  item->delay = delay;
  return item;
}

// A step with one scene and no characters, valid enough to be written as it is; tests add
// characters or spoil a value before writing.
std::shared_ptr<StepItemInfo> stepRecord() {
  auto r = std::make_shared<StepItemInfo>();
  r->alias = "k1";
  r->camera->alias = "Camera";
  auto scene = std::make_shared<StepSceneInfo>();
  scene->alias = "S1";
  scene->color = 0xEAEDF1;
  r->scenes.push_back(scene);
  // Copied only after the scene is in the list, so the snapshot has a scene of its own that a test
  // can fill apart from the start scene.
  r->snapshotScenesCopyFrom(r->scenes);
  r->snapshotCameraCopyFrom(r->camera);
  return r;
}

// The actions become the character's main animation argument, one of the places the writer
// collects action ids from.
std::shared_ptr<StepBundleInfo> character(const std::string& id, int facing, Value actions = Value::array()) {
  auto b = std::make_shared<StepBundleInfo>();
  b->id = id;
  b->alias = "B" + id;
  b->x = b->y = b->z = 0.5;
  b->scale = 1;
  b->facing = facing;
  b->setMainAnimArg(actions);
  return b;
}

// Lets the id lists be compared without relying on the order in which the sources return them.
std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

TEST(FilmScriptWriterTest, ANewFilmIsItsStepTheSubtitleSettingAndFinality) {
  auto record = stepRecord();
  PlayScriptItemList film{StepList::stepStatement(record),
                          call("Subtitle", "setting", Value::array({"simhei", 30, 16777215, 80})),
                          call(std::nullopt, "finality", Value::array())};
  auto written = FilmScriptWriter::write(film, "", nullptr);
  // The record's JSON is encoded by the same call here, so this pins the S= line's framing and the
  // order of the lines, not the record's fields. An empty script leaves no blank line between its
  // tags.
  EXPECT_EQ(written.text, "S=" + Json::encode(record->toJSON()) + ";\n" +
                              "Subtitle.setting(\"simhei\",30,16777215,80);\n"
                              "finality();\n"
                              "<Script>\n</Script>\n");
  EXPECT_TRUE(written.sources.getSources().empty());
}

// Checks the exact text first, then parses it again, so writer and reader must agree on the
// format.
TEST(FilmScriptWriterTest, DelaysSubtitlesAndHoldsAreWrittenAsTheReaderReadsThem) {
  PlayScriptItemList film{call("B1", "play", Value::array({"930000000000000000001", 1, Value(nullptr), Value::array()}), 0.25),
                          call("B1", "play", Value::array({"930000000000000000001"}), std::nan("")),
                          call("Subtitle", "play", Value::array({"你好, \"世界\""}))};
  auto written = FilmScriptWriter::write(film, "function f(){return 1;}", nullptr);
  // Only the 0.25 delay gets a d= prefix; the NaN one gets none. The subtitle text goes out as
  // Base64, which keeps its quotes and comma out of the statement syntax.
  EXPECT_EQ(written.text,
            "d=0.25;B1.play(\"930000000000000000001\",1,null,[]);\n"
            "B1.play(\"930000000000000000001\");\n"
            "Subtitle.play(\"5L2g5aW9LCAi5LiW55WMIg==\");\n"
            "<Script>\nfunction f(){return 1;}\n</Script>\n");
  PlayScript back(written.text);
  ASSERT_EQ(back.parseError(), "");
  ASSERT_EQ(back.loadStack()->size(), 3u);
  EXPECT_EQ(back.loadStack()->at(0)->delay, 0.25);
  // With no d= on its line, the NaN delay comes back as 0.
  EXPECT_EQ(back.loadStack()->at(1)->delay, 0);
  EXPECT_EQ(back.loadStack()->at(2)->arg().at(0).toString(), "你好, \"世界\"");
  // The line break written before the closing tag is read back as part of the script, so the text
  // gains one.
  EXPECT_EQ(back.actionScript().toString(), "function f(){return 1;}\n");
}

// Characters come from step records and from the holds of a play statement, actions from both plus
// what a known action refers to.
TEST(FilmScriptWriterTest, ListsCharactersWithFoldedFacingsAndTheActionsTheyPlay) {
  auto assets = std::make_shared<AssetManager>();
  auto walk = std::make_shared<AnimInfo>();
  walk->id = "930000000000000000001";
  walk->next = "930000000000000000002";
  // The embedded action's id is a key inside the looped entry, so the writer has to search the
  // nested value to find it.
  walk->embeds = Value::fromJson(R"([{"looped":[{"930000000000000000003":[0,1]}]}])");
  assets->addAnimInfo("930000000000000000001", walk);

  auto record = stepRecord();
  // Facings of -90 and 400 lie outside the circle and keep their characters off the list; 270 and
  // 45 are accepted.
  record->scenes[0]->bundles = {character("200000000000000000001", 270, Value::array({"930000000000000000009"})),
                                character("200000000000000000002", -90), character("200000000000000000003", 400),
                                character("200000000000000000004", 45)};
  // The snapshot is not listed.
  record->snapshotScenes[0]->bundles = {character("200000000000000000005", 10)};
  // Of these holds only the first counts: 361 is out of range and the last has no id.
  Value holds = Value::fromJson(
      R"([{"id":"220000000000000000001","facing":200},{"id":"220000000000000000002","facing":361},{"facing":5}])");
  PlayScriptItemList film{StepList::stepStatement(record),
                          call("B1", "play", Value::array({"930000000000000000001", 1, Value(nullptr), holds})),
                          call("Subtitle", "play", Value::array({"930000000000000000008"}))};
  auto written = FilmScriptWriter::write(film, "", assets.get());
  EXPECT_EQ(sorted(written.sources.getBundlesArray()),
            (std::vector<std::string>{"200000000000000000001", "200000000000000000004", "220000000000000000001"}));
  // A facing above 180 is folded to its mirror side: 360 - 270 = 90, and for the hold 360 - 200 =
  // 160.
  EXPECT_EQ(written.sources.getBundleFaces("200000000000000000001"), std::vector<int>{90});
  EXPECT_EQ(written.sources.getBundleFaces("220000000000000000001"), std::vector<int>{160});
  // In order: the played walk, its next, its embedded action and the character's main action. The
  // id-like subtitle text ending in 8 is not taken for an action.
  EXPECT_EQ(sorted(written.sources.getActionsArray()),
            (std::vector<std::string>{"930000000000000000001", "930000000000000000002", "930000000000000000003",
                                      "930000000000000000009"}));
  assets->dispose();
}

// Each film has a single fault, so each throw can be traced to it. Unlike a NaN delay, a NaN in a
// record or an argument is refused.
TEST(FilmScriptWriterTest, AFilmThatCannotBeWrittenGivesNothing) {
  auto record = stepRecord();
  record->scenes[0]->bundles = {character("200000000000000000001", 90)};
  record->scenes[0]->bundles[0]->x = std::nan("");
  PlayScriptItemList film{StepList::stepStatement(record)};
  EXPECT_ANY_THROW(FilmScriptWriter::write(film, "", nullptr));
  // A semicolon ends a statement in the written text, so this object name could not be read back
  // as one name.
  PlayScriptItemList badName{call("B;1", "play", Value::array({"x"}))};
  EXPECT_ANY_THROW(FilmScriptWriter::write(badName, "", nullptr));
  PlayScriptItemList badArg{call("B1", "moveTo", Value::array({std::nan(""), 1}))};
  EXPECT_ANY_THROW(FilmScriptWriter::write(badArg, "", nullptr));
}

}  // namespace
}  // namespace tarvine
