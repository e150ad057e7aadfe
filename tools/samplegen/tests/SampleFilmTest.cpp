// The sample film in the sample tree: its download form and what it uses.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "engine/foundation/Json.h"
#include "engine/model/MergeFileBlock.h"
#include "engine/player/PlayScript.h"
#include "engine/player/StepItemInfo.h"
#include "tools/samplegen/SampleFilm.h"
#include "tools/samplegen/SampleMaterials.h"

namespace {

using platform::ByteArray;
using platform::Value;
namespace sg = samplegen;

// A file that cannot be opened gives an empty vector rather than an error, hence the check for
// empty film data before it is unpacked.
std::vector<uint8_t> readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(SampleFilmTest, TheFilmIsOneZlibStreamOfPlainItemsWithAPrefixedScript) {
  auto data = readAll(sg::materialRoot() + "/" + sg::filmPath(sg::FILM_ID));
  ASSERT_FALSE(data.empty());
  auto block = tarvine::MergeFileBlock::fromCompressed(ByteArray(data));
  EXPECT_EQ(block->listFileIds(), (std::vector<std::string>{"0", sg::FILM_ID, sg::VOICE_OVER_ID}));
  Value header = tarvine::Json::decode(block->getFileBlock("0")->content->toString());
  EXPECT_EQ(header.get("id").toString(), sg::FILM_ID);
  EXPECT_EQ(header.get("timestamp").toInt32(), 0);

  auto script = block->getFileBlock(sg::FILM_ID)->content;
  ASSERT_GT(script->length(), 4u);
  script->setPosition(0);
  // The prefix counts the bytes after itself, so a block of 104 bytes stores 100. Reading starts
  // at the current position, which is why it is set to 0 first.
  EXPECT_EQ(script->readUnsignedInt(), script->length() - 4);
  std::string text = script->toString().substr(4);
  auto voice = readAll(sg::materialRoot() + "/" + sg::voiceOverPath(sg::FILM_ID, sg::VOICE_OVER_ID));
  EXPECT_EQ(block->getFileBlock(sg::VOICE_OVER_ID)->content->vector(), voice);

  // Line 1 names every material the film loads; line 2 its values.
  size_t nl = text.find('\n');
  std::string line1 = text.substr(0, nl);
  for (const char* id :
       {sg::LOOPED_ACTION_ID, sg::FINAL_ACTION_ID, sg::CHARACTER_IDS[0], sg::CHARACTER_IDS[1], sg::PROP_ID})
    EXPECT_NE(line1.find(id), std::string::npos) << id;
  size_t nl2 = text.find('\n', nl + 1);
  // Only the first two newlines separate parts; later ones belong to the play script. With
  // newlines at 10 and 30, this takes characters 11 to 29.
  Value values = tarvine::Json::decode(text.substr(nl + 1, nl2 - nl - 1));
  EXPECT_EQ(values.get("__DURATION").toNumber(), sg::FILM_SECONDS);
  EXPECT_EQ(values.get("__SOUND_DUB").at(0).toString(), sg::VOICE_OVER_ID);
  EXPECT_EQ(values.get("__BG_MUSIC").at(0).toString(), sg::MUSIC_ID);
  // Comparing JSON text checks the order of the numbers and how they are printed, not just their
  // values.
  EXPECT_EQ(values.get("__STAGE").toJson(), "[854,480,600]");
  EXPECT_EQ(values.get(sg::CHARACTER_IDS[0]).toJson(), "[45,90]");
  EXPECT_EQ(values.get(sg::CHARACTER_IDS[1]).toJson(), "[180,90]");
  EXPECT_EQ(text.substr(nl2 + 1), sg::SampleFilm::playScript());
}

// Walks the load stack once: step items add up the length and collect scenes and facings, while
// the other items set flags for the calls the film has to contain.
TEST(SampleFilmTest, TheScriptUsesEverySampleMaterialOverItsSteps) {
  tarvine::PlayScript script(sg::SampleFilm::playScript());
  ASSERT_EQ(script.parseError(), "");
  EXPECT_EQ(script.steps().size(), static_cast<size_t>(sg::FILM_STEPS));
  double length = 0;
  std::set<std::string> used;
  std::map<std::string, std::set<int>> facings;
  // The flags are only ever switched on, so one matching item anywhere in the film is enough.
  bool looped = false, final = false, cameraMove = false, subtitle = false;
  for (const auto& item : *script.loadStack()) {
    if (item->isStep()) {
      length += item->delay;
      auto step = item->arg().at(0).as<tarvine::StepItemInfo>();
      ASSERT_TRUE(step);
      for (const auto& scene : step->scenes) {
        used.insert(scene->id.value_or(""));
        // A set keeps distinct facings only, so a character seen at 0, 90 and 0 again counts two.
        for (const auto& b : scene->bundles) facings[b->id.value_or("")].insert(b->facing);
      }
      continue;
    }
    // Subtitle also has a play call, but its first argument is the text shown, not a material id.
    if (item->fun == "play" && item->object != "Subtitle") {
      std::string id = item->arg().at(0).toString();
      looped |= id == sg::LOOPED_ACTION_ID;
      // The && stops at a different id, so the fourth argument is read only for the final action,
      // where its first entry must name the prop.
      final |= id == sg::FINAL_ACTION_ID && item->arg().at(3).at(0).get("id").toString() == sg::PROP_ID;
    }
    cameraMove |= item->object == "Camera" && item->fun == "moveTo" &&
                  item->arg().at(3).toNumber() == sg::CAMERA_MOVE_DURATION;
    subtitle |= item->object == "Subtitle" && item->fun == "play" && !item->arg().at(0).toString().empty();
  }
  EXPECT_TRUE(used.count(sg::SCENE_TEMPLATE_ID));
  // A character that never appears gets an empty set here, so its size of 0 fails the check.
  EXPECT_EQ(facings[sg::CHARACTER_IDS[0]].size(), 2u);
  EXPECT_EQ(facings[sg::CHARACTER_IDS[1]].size(), 2u);
  EXPECT_EQ(facings[sg::PROP_ID].size(), 1u);
  EXPECT_TRUE(looped && final && cameraMove && subtitle);
  // The film ends where its closing step starts: the sum of the step
  // lengths is the film's stated length.
  EXPECT_EQ(length, sg::FILM_SECONDS);
  // steps() holds positions in the load stack, so its last entry leads to the closing step.
  auto closing = script.loadStack()->at(static_cast<size_t>(script.steps().back()));
  EXPECT_EQ(closing->arg().at(0).as<tarvine::StepItemInfo>()->status, tarvine::StepItemInfo::STATUS_NONE);
  EXPECT_EQ(script.loadStack()->back()->fun, "finality");
}

// Characters are drawn at focal / (d - focal), d = camera z + their depth,
// and hidden when d is not beyond the focal distance: every camera of the
// film (step records and moves) shows every placed piece at about its size.
TEST(SampleFilmTest, EveryCameraShowsTheCastAtAboutItsOwnSize) {
  tarvine::PlayScript script(sg::SampleFilm::playScript());
  ASSERT_EQ(script.parseError(), "");
  // With focal 10, camera z plus depth of 20 gives 1 and 30 gives 0.5. At 10 or less the result is
  // infinite or negative, so a hidden piece fails the range check too.
  auto scaleAt = [](double cameraZ, double focal, double depth) { return focal / (cameraZ + depth - focal); };
  size_t cameras = 0, moves = 0;
  // The focal distance and depths stay from the latest step, so a camera move is checked against
  // the pieces of the step it follows.
  double focal = 0;
  std::vector<double> depths;
  for (const auto& item : *script.loadStack()) {
    if (item->isStep()) {
      auto step = item->arg().at(0).as<tarvine::StepItemInfo>();
      ASSERT_TRUE(step);
      focal = step->camera->focal;
      EXPECT_EQ(focal, 10);
      // Without this, pieces from earlier steps would be measured against this step's camera.
      depths.clear();
      for (const auto& scene : step->scenes)
        for (const auto& b : scene->bundles) depths.push_back(b->z);
      // With no pieces the loop below would check nothing and still pass.
      ASSERT_FALSE(depths.empty());
      for (double z : depths) {
        double s = scaleAt(step->camera->z, focal, z);
        EXPECT_TRUE(s >= 0.9 && s <= 1.5) << "step camera z " << step->camera->z << ", depth " << z << ": " << s;
      }
      ++cameras;
    } else if (item->object == "Camera" && item->fun == "moveTo") {
      for (double z : depths) {
        // The third argument of moveTo is the camera's target z; the focal distance is still the
        // step's.
        double s = scaleAt(item->arg().at(2).toNumber(), focal, z);
        EXPECT_TRUE(s >= 0.9 && s <= 1.5) << "move to z " << item->arg().at(2).toNumber() << ": " << s;
      }
      ++moves;
    }
  }
  // The counts show that the loop really met the expected cameras, since the range checks say
  // nothing about items that are absent.
  EXPECT_EQ(cameras, static_cast<size_t>(sg::FILM_STEPS));
  // Every step moves the camera but the empty closing one.
  EXPECT_EQ(moves, static_cast<size_t>(sg::FILM_STEPS - 1));
}

}  // namespace
