// Reading the text of a film's script item: line 1, line 2 and the body.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/player/ScreenplayFormatError.h"
#include "engine/player/ScreenplayText.h"

namespace tarvine {
namespace {

using Facings = std::vector<std::pair<std::string, std::vector<int>>>;

TEST(ScreenplayText, LineOneGivesActionsLastFirstAndCharactersWithTheirFacingsFromLineTwo) {
  ScreenplayText t = ScreenplayText::parse(
      "930000000000000000001,200000000000000000001,930000000000000000002,220000000000000000001\n"
      R"({"200000000000000000001":[90,45],"220000000000000000001":[0],"930000000000000000001":[10]})"
      "\nS={};\nB1.x=1;");
  EXPECT_EQ(t.actions, (std::vector<std::string>{"930000000000000000002", "930000000000000000001"}));
  // Characters in line order, facings from the last element to the first; actions never get facings.
  EXPECT_EQ(t.bundles, (Facings{{"200000000000000000001", {45, 90}}, {"220000000000000000001", {0}}}));
  EXPECT_EQ(t.body, "S={};\nB1.x=1;");
  EXPECT_TRUE(t.hasValues);
}

TEST(ScreenplayText, LineTwoValuesAndTheirDefaults) {
  struct Case {
    const char* line2;
    double width, height, pixel;
    const char* version;
    double duration;
    const char* dub;
    const char* music;
    size_t sounds;
  };
  const Case cases[] = {
      {"{}", 854, 480, 600, "CORE_0.1", 0, "", "", 0},
      {R"({"__STAGE":[1,2,3],"__C_VERSION":["V9"],"__DURATION":12.5,"__SOUND_DUB":["A00000000000000000001"],)"
       R"("__BG_MUSIC":["300000000000000000001"],"__SOUNDS":["A00000000000000000002","A00000000000000000003"]})",
       1, 2, 3, "V9", 12.5, "A00000000000000000001", "300000000000000000001", 2},
      // A plain text reads like a one-element array; an empty array or a number gives none.
      {R"({"__C_VERSION":"V2","__DURATION":"long","__SOUND_DUB":"A0x1","__BG_MUSIC":[],"__SOUNDS":[]})", 854,
       480, 600, "V2", 0, "A0x1", "", 0},
      {R"({"__SOUND_DUB":7,"__BG_MUSIC":[null],"__DURATION":0})", 854, 480, 600, "CORE_0.1", 0, "", "", 0},
      // Ids that are not material ids never reach a URL: they read as none.
      {R"({"__SOUND_DUB":["../../x"],"__BG_MUSIC":"a b","__SOUNDS":["A0/1","A01",null]})", 854, 480, 600,
       "CORE_0.1", 0, "", "", 1},
  };
  for (const auto& c : cases) {
    ScreenplayText t = ScreenplayText::parse(std::string("\n") + c.line2 + "\nbody");
    SCOPED_TRACE(c.line2);
    EXPECT_EQ(t.stageWidth, c.width);
    EXPECT_EQ(t.stageHeight, c.height);
    EXPECT_EQ(t.stagePixel, c.pixel);
    EXPECT_EQ(t.version, c.version);
    EXPECT_EQ(t.duration, c.duration);
    EXPECT_EQ(t.dub, c.dub);
    EXPECT_EQ(t.bgMusic, c.music);
    EXPECT_EQ(c.sounds ? t.sounds.length() : 0u, c.sounds);
    EXPECT_EQ(c.sounds == 0, t.sounds.isNull());
    EXPECT_EQ(t.body, "body");
  }
  // A stage that is not an array leaves the values unset (a later write refuses them).
  ScreenplayText odd = ScreenplayText::parse("\n{\"__STAGE\":5}\n");
  EXPECT_TRUE(std::isnan(odd.stageWidth));
}

TEST(ScreenplayText, TextsWithoutLineTwoAreAllBody) {
  ScreenplayText noBreak = ScreenplayText::parse("S={};B1.x=2;");
  EXPECT_EQ(noBreak.body, "S={};B1.x=2;");
  EXPECT_TRUE(noBreak.actions.empty());
  EXPECT_FALSE(noBreak.hasValues);

  ScreenplayText oneBreak = ScreenplayText::parse("930000000000000000001\nS={};");
  EXPECT_EQ(oneBreak.actions.size(), 1u);
  EXPECT_EQ(oneBreak.body, "S={};");
  EXPECT_FALSE(oneBreak.hasValues);

  ScreenplayText emptyLine2 = ScreenplayText::parse("\n  \r\nbody\nmore");
  EXPECT_FALSE(emptyLine2.hasValues);
  EXPECT_EQ(emptyLine2.body, "body\nmore");
  EXPECT_TRUE(emptyLine2.actions.empty() && emptyLine2.bundles.empty());
}

TEST(ScreenplayText, RefusesBadLineTwoAndDropsIdsThatAreNotMaterialIds) {
  for (const char* bad : {"\n{oops\n", "\n[1,2]\n", "\n\"text\"\n", "\n12\n"})
    EXPECT_THROW(ScreenplayText::parse(bad), ScreenplayFormatError) << bad;
  ScreenplayText t = ScreenplayText::parse(
      "../etc/passwd,930000000000000000001,20 1,,200000000000000000001\n"
      R"({"../etc/passwd":[1],"200000000000000000001":[90]})"
      "\n");
  EXPECT_EQ(t.actions, std::vector<std::string>{"930000000000000000001"});
  EXPECT_EQ(t.bundles, (Facings{{"200000000000000000001", {90}}}));
  EXPECT_EQ(t.refused, (std::vector<std::string>{"20 1", "../etc/passwd"}));
}

// A declared length that no film has is refused where the text is read; a
// missing or non-numeric one reads as 0, any length of a real film is kept.
TEST(ScreenplayText, RefusesADeclaredLengthThatIsNoFilmLength) {
  struct Case {
    const char* duration;
    bool refused;
    double kept;
  };
  const Case cases[] = {
      {R"("Infinity")", true, 0},
      {R"("-Infinity")", true, 0},
      {"1e400", true, 0},
      {"1e300", true, 0},
      {"120000", true, 0},
      {"86400.5", true, 0},
      {"-1", true, 0},
      {R"("NaN")", false, 0},
      {"null", false, 0},
      {R"("long")", false, 0},
      {"0", false, 0},
      {"20", false, 20},
      {"301.5", false, 301.5},
      {"86400", false, 86400},
  };
  for (const Case& c : cases) {
    std::string text = std::string("\n{\"__DURATION\":") + c.duration + "}\nS={};";
    if (c.refused) {
      EXPECT_THROW(ScreenplayText::parse(text), ScreenplayFormatError) << c.duration;
    } else {
      EXPECT_EQ(ScreenplayText::parse(text).duration, c.kept) << c.duration;
    }
  }
}

}  // namespace
}  // namespace tarvine
