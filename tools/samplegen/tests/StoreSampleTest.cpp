// The store's sample set: every catalog is long enough for several pages,
// every listed character, prop, scene, action and music piece is a material
// in the tree, and the numbered variants load like the single samples.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/model/AtlasContainer.h"
#include "engine/model/BundleInfo.h"
#include "engine/model/MergeFileBlock.h"
#include "engine/model/TextureAtlasesInfo.h"
#include "platform/core/ByteArray.h"
#include "platform/core/Value.h"
#include "tools/samplegen/SampleMaterials.h"

namespace fs = std::filesystem;
using platform::Value;

namespace {

// A file that cannot be opened reads as empty text. Binary mode matters because atlases and
// compressed blocks are read through here too.
std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Value catalog(const std::string& name) {
  return Value::fromJson(readText(fs::path(samplegen::samplesDir()) / "store" / name));
}

bool materialFile(const std::string& relative) {
  return fs::is_regular_file(fs::path(samplegen::materialRoot()) / relative);
}

// Rebuilds each expected id from its prefix and number, so a list must run from 1 to its count in
// order, without gaps or repeats.
TEST(StoreSampleTest, EveryListNeedsSeveralPagesAndNamesRealMaterials) {
  // pageSize is the number of records one request asks for. With 32 the count must exceed 64,
  // since 65 records fill two pages and start a third.
  struct Case {
    const char* type;
    const char* prefix;
    int count;
    int pageSize;
  } cases[] = {{"material", samplegen::CHARACTER_PREFIX, samplegen::STORE_CHARACTERS, 32},
               {"prop", samplegen::PROP_PREFIX, samplegen::STORE_PROPS, 32},
               {"scene", samplegen::SCENE_PREFIX, samplegen::STORE_SCENES, 30},
               {"bgm", samplegen::MUSIC_PREFIX, samplegen::STORE_MUSIC, 100},
               {"theme", samplegen::THEME_PREFIX, samplegen::STORE_THEMES, 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    Value list = catalog(std::string("list.") + c.type + ".json");
    // An assertion, so that a short list stops the test before the loop reads past its end.
    ASSERT_EQ(list.length(), static_cast<size_t>(c.count));
    // Three pages at least (the theme list is one request: more themes than it asks for).
    EXPECT_GT(c.count, std::string(c.type) == "theme" ? c.pageSize : 2 * c.pageSize);
    for (int n = 1; n <= c.count; ++n) {
      std::string id = samplegen::storeId(c.prefix, n);
      // Ids count from 1 and list positions from 0, so id number 1 is found at position 0.
      Value record = list.at(static_cast<size_t>(n - 1));
      ASSERT_EQ(record.get("id").toString(), id);
      EXPECT_EQ(record.get("title").toString(), samplegen::storeTitle(c.prefix, n));
      // A music piece has no thumbnail: its thumb must be empty, and the sound file itself is what
      // must exist.
      if (std::string(c.type) == "bgm") {
        EXPECT_TRUE(materialFile(samplegen::musicPath(id))) << id;
        EXPECT_EQ(record.get("thumb").toString(), "");
      } else {
        // The record holds a server path, while the file is looked up by the same relative path
        // under the material root.
        EXPECT_EQ(record.get("thumb").toString(), "/material/" + samplegen::thumbnailPath(id));
        EXPECT_TRUE(materialFile(samplegen::thumbnailPath(id))) << id;
      }
      // Music was already checked through its sound file, and the contents of themes have a test
      // of their own, so neither is asked for a record block.
      if (std::string(c.type) != "bgm" && std::string(c.type) != "theme") {
        EXPECT_TRUE(materialFile(samplegen::recordBlockPath(id))) << id;
      }
    }
  }
}

// Contents are looked up by theme id, and each scene or character named there must have its record
// block on disk.
TEST(StoreSampleTest, ThemesHoldScenesAndCharactersAndSomeOnlyOneKind) {
  Value themes = catalog("theme-contents.json");
  ASSERT_EQ(themes.length(), static_cast<size_t>(samplegen::STORE_THEMES));
  int scenesOnly = 0, charactersOnly = 0;
  for (int n = 1; n <= samplegen::STORE_THEMES; ++n) {
    Value theme = themes.get(samplegen::storeId(samplegen::THEME_PREFIX, n));
    size_t scenes = theme.get("scenes").length(), characters = theme.get("materials").length();
    // The comparison adds 1 when it is true, so a theme without characters counts towards the
    // scene-only ones. At least one theme of each kind must turn up.
    scenesOnly += characters == 0;
    charactersOnly += scenes == 0;
    for (size_t i = 0; i < scenes; ++i)
      EXPECT_TRUE(materialFile(samplegen::recordBlockPath(theme.get("scenes").at(i).get("id").toString())));
    for (size_t i = 0; i < characters; ++i)
      EXPECT_TRUE(materialFile(samplegen::recordBlockPath(theme.get("materials").at(i).get("id").toString())));
  }
  EXPECT_GT(scenesOnly, 0);
  EXPECT_GT(charactersOnly, 0);
}

// Both catalogs nest two levels deep, with entries under "coms" inside groups under "data".
// Actions fill several groups, while the camera moves are all in the first.
TEST(StoreSampleTest, ActionsAndCameraMovesComeInGroups) {
  Value actions = catalog("featured.action.json").get("data");
  ASSERT_EQ(actions.length(), static_cast<size_t>(samplegen::STORE_ACTION_GROUPS));
  for (size_t g = 0; g < actions.length(); ++g) {
    Value coms = actions.at(g).get("coms");
    ASSERT_EQ(coms.length(), static_cast<size_t>(samplegen::STORE_ACTIONS_PER_GROUP));
    for (size_t i = 0; i < coms.length(); ++i)
      EXPECT_TRUE(materialFile(samplegen::recordBlockPath(coms.at(i).get("id").toString())));
  }
  // The list opens with the looped action that the single samples use too.
  EXPECT_EQ(actions.at(0).get("coms").at(0).get("id").toString(), samplegen::LOOPED_ACTION_ID);
  Value moves = catalog("featured.camera.json").get("data").at(0).get("coms");
  ASSERT_EQ(moves.length(), static_cast<size_t>(samplegen::STORE_CAMERA_MOVES));
  for (size_t i = 0; i < moves.length(); ++i) {
    EXPECT_GT(moves.at(i).get("extdata").get("duration").toNumber(), 0);
    EXPECT_TRUE(materialFile(samplegen::thumbnailPath(moves.at(i).get("id").toString())));
  }
}

// Takes the highest-numbered character to stand for the numbered variants.
TEST(StoreSampleTest, AVariantCharacterIsAWholeMaterialUnderItsOwnId) {
  const std::string id = samplegen::storeId(samplegen::CHARACTER_PREFIX, samplegen::STORE_CHARACTERS);
  auto block = platform::ByteArray::fromString(
      readText(fs::path(samplegen::materialRoot()) / samplegen::recordBlockPath(id)));
  auto records = tarvine::MergeFileBlock::fromCompressed(*block);
  // A single record under the variant's own id shows that the block does not still carry the id of
  // another character.
  ASSERT_EQ(records->listFileIds().size(), 1u);
  EXPECT_EQ(records->listFileIds()[0], id);
  for (int facing : samplegen::FACINGS) {
    auto bytes = platform::ByteArray::fromString(
        readText(fs::path(samplegen::materialRoot()) / samplegen::facingAtlasPath(id, facing)));
    auto contents = tarvine::AtlasContainer::unpack(*bytes);
    tarvine::TextureAtlasesInfo description;
    description.copyJSON(contents.atlasData);
    // The description inside each atlas repeats the id, so it has to match for every facing as
    // well as in the record block.
    EXPECT_EQ(description.id, id);
  }
}

}  // namespace
