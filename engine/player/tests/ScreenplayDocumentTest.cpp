// The screenplay document: its values, the container it writes, and reading
// containers back (without the network).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/assets/ResUtils.h"
#include "engine/foundation/Json.h"
#include "engine/foundation/Properties.h"
#include "engine/model/MergeFileBlock.h"
#include "engine/player/Screenplay.h"
#include "tools/samplegen/SampleMaterials.h"
#include "tools/server/FilmContainer.h"

namespace tarvine {
namespace {

using platform::ByteArray;
using platform::ByteArrayRef;
using platform::Value;
using Item = tools::FilmContainer::Item;

// The leading digits matter: withLine2() finds the script item by its "90" prefix, which the
// header id "0" and the voice-over ids starting with "A0" don't match.
const char* kFilm = "900000000000000000123";
const char* kVoice = "A00000000000000000007";
const char* kVoice2 = "A00000000000000000008";

// Most tests here build a document against `assets`, turn it into container bytes, and either take
// the bytes apart with FilmContainer or read them back through a second document tied to
// `otherAssets`. The bool passed to FilmContainer and readContainer() picks the form: true for the
// local one, false for the download one, which is also deflated and has four extra bytes ahead of
// the script text. The two calls must be given the same value.
class ScreenplayDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override { Properties::setValue("logger.level", Value("Error")); }
  AssetManagerRef assets = std::make_shared<AssetManager>();
  // Kept apart from `assets` so that a voice-over found here came out of a container and not from
  // sampleDocument(), which registers its sounds in the other manager.
  AssetManagerRef otherAssets = std::make_shared<AssetManager>();

  // A film with every value set, two voice-overs of which one is held.
  ScreenplayRef sampleDocument() {
    auto film =
        std::make_shared<Screenplay>(std::string(kFilm), std::string("http://films/x"), Value(), assets);
    // create() comes first because the total time is 0 after it; the 12.25 has to be set later to
    // last.
    film->create();
    film->changeTotalTime(12.25);
    film->changeDub(std::string(kVoice));
    film->changeBgMusic(std::string("300000000000000000001"));
    // Actions and bundles are added interleaved, and one bundle twice with facings 90 and 45, so
    // the tests can see how the list groups and orders them: actions before bundles, and the
    // latest addition first.
    film->sourceList()->addAction("930000000000000000001");
    film->sourceList()->addBundle("200000000000000000001", 90);
    film->sourceList()->addBundle("200000000000000000001", 45);
    film->sourceList()->addAction("930000000000000000002");
    film->sourceList()->addBundle("220000000000000000001", 0);
    auto text = std::make_shared<StringBuffer>();
    text->append(Value("S={\"s\":1};\nSubtitle.play(\"5L2g5aW9\");\n<Script>\n</Script>\n"));
    film->setScript(text);
    // The names are set before any bytes are registered, and the middle one never gets bytes.
    // Whether a voice-over is held is therefore decided when the container is written, not here.
    film->setMp3s(std::vector<std::string>{kVoice, "A0notheld", kVoice2});
    assets->addSoundByteArray(ResUtils::getDubFullName(kVoice), ByteArray::fromString("ID3 voice one"));
    assets->addSoundByteArray(ResUtils::getDubFullName(kVoice2), ByteArray::fromString("ID3 voice two"));
    return film;
  }
  static std::vector<Item> itemsOf(const ByteArrayRef& bytes) {
    return tools::FilmContainer::read(bytes->toString(), true);
  }
  static ByteArrayRef bytesOf(const std::string& s) { return ByteArray::fromString(s); }
  ScreenplayRef reader() {
    // Starts without an id or URL, so whatever id() and url() return after a read was taken from
    // the container.
    return std::make_shared<Screenplay>(std::nullopt, std::nullopt, Value(), otherAssets);
  }
  // The container with line 2 of its script item replaced.
  static ByteArrayRef withLine2(const ByteArrayRef& local, const std::string& line2) {
    // Cuts at the first two line breaks and keeps both: "a\nb\nc" has them at 1 and 3, so the
    // result is "a\n", the new line, then "\nc". The script item must contain two line breaks;
    // with fewer, `second` is npos and substr() throws std::out_of_range.
    std::vector<Item> items = itemsOf(local);
    for (auto& item : items) {
      if (item.id.rfind("90", 0) != 0) continue;
      size_t first = item.content.find('\n');
      size_t second = item.content.find('\n', first + 1);
      item.content = item.content.substr(0, first + 1) + line2 + item.content.substr(second);
    }
    return bytesOf(tools::FilmContainer::write(items, true));
  }
};

TEST_F(ScreenplayDocumentTest, ANewDocumentHasTheDefaultIdAndCreateSetsTheStage) {
  auto film = std::make_shared<Screenplay>(std::string(""), std::nullopt, Value(), assets);
  EXPECT_EQ(film->id(), std::string(Screenplay::DEFAULT_ID));
  // NaN compares unequal to itself, so an unset stage value has to be tested with isnan() and not
  // with EXPECT_EQ.
  EXPECT_TRUE(std::isnan(film->stageWidth()));
  EXPECT_FALSE(film->isEdited());
  film->edited();
  EXPECT_TRUE(film->isEdited());
  film->create();
  EXPECT_EQ(film->stageWidth(), 854);
  EXPECT_EQ(film->stageHeight(), 480);
  EXPECT_EQ(film->stagePixel(), 600);
  EXPECT_EQ(film->totalTime(), 0);
  EXPECT_EQ(film->version(), std::string("CORE_0.1"));
}

TEST_F(ScreenplayDocumentTest, TheContainerHoldsHeaderScriptAndHeldVoiceOversLastFirst) {
  auto film = sampleDocument();
  EXPECT_EQ(film->createLine1(),
            "930000000000000000002,930000000000000000001,220000000000000000001,200000000000000000001");
  Value line2 = Json::decode(film->createLine2());
  EXPECT_EQ(line2.get("__STAGE").toJson(), "[854,480,600]");
  EXPECT_EQ(line2.get("__C_VERSION").toJson(), "[\"CORE_0.1\"]");
  EXPECT_EQ(line2.get("__DURATION").toNumber(), 12.25);
  EXPECT_EQ(line2.get("__SOUND_DUB").toJson(), std::string("[\"") + kVoice + "\"]");
  // No clip list was set on this document, so the key reads as null; a list arrives through
  // readContainer(), as the round-trip test shows.
  EXPECT_TRUE(line2.get("__SOUNDS").isNull());
  // Facings follow the same last-first order: 90 was added before 45.
  EXPECT_EQ(line2.get("200000000000000000001").toJson(), "[45,90]");
  EXPECT_EQ(line2.get("220000000000000000001").toJson(), "[0]");

  std::vector<Item> items = itemsOf(film->toBytes());
  // Header, script and two voice-overs. Three names were set, but "A0notheld" has no bytes and
  // gets no item.
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].id, "0");
  Value header = Json::decode(items[0].content);
  EXPECT_EQ(header.get("id").toString(), kFilm);
  EXPECT_EQ(header.get("url").toString(), "http://films/x");
  EXPECT_EQ(header.get("token").toString(), "");
  EXPECT_EQ(header.get("timestamp").toInt32(), 0);
  EXPECT_EQ(items[1].id, kFilm);
  EXPECT_EQ(items[1].content, film->createLine1() + "\n" + film->createLine2() +
                                  "\nS={\"s\":1};\nSubtitle.play(\"5L2g5aW9\");\n"
                                  "<Script>\n</Script>\n");
  EXPECT_EQ(items[2].id, kVoice2);  // last name first; a name without bytes is left out
  EXPECT_EQ(items[2].content, "ID3 voice two");
  EXPECT_EQ(items[3].id, kVoice);
}

// Each step leaves a single thing wrong, so a throw can be tied to its cause. Values that are not
// numbers give invalid_argument; a missing list or script gives logic_error. As invalid_argument
// derives from logic_error, the later checks would accept either type.
TEST_F(ScreenplayDocumentTest, WritingRefusesWhatCannotBeWrittenAndWritesNothing) {
  auto fresh = std::make_shared<Screenplay>(std::nullopt, std::nullopt, Value(), assets);
  // Script and name list are filled in up front, which leaves the NaN stage values as the reason
  // for the first refusal.
  fresh->setScript(std::make_shared<StringBuffer>());
  fresh->setMp3s(std::vector<std::string>{});
  EXPECT_THROW(fresh->toBytes(), std::invalid_argument);  // NaN stage values
  fresh->create();
  fresh->changeTotalTime(std::nan(""));
  EXPECT_THROW(fresh->toBytes(), std::invalid_argument);
  fresh->changeTotalTime(1);
  // The baseline: an empty script and an empty name list can be written. The checks below differ
  // from it by what they take away.
  EXPECT_NO_THROW(fresh->toBytes());
  fresh->setMp3s(std::nullopt);
  EXPECT_THROW(fresh->toBytes(), std::logic_error);
  // The list is put back before the script is removed, so the next throw is due to the null script
  // alone. An empty list is accepted where nullopt is not.
  fresh->setMp3s(std::vector<std::string>{});
  fresh->setScript(nullptr);
  EXPECT_THROW(fresh->toBytes(), std::logic_error);
  fresh->dispose();
  EXPECT_THROW(fresh->toBytes(), std::logic_error);
}

TEST_F(ScreenplayDocumentTest, TheLocalFormReadsBackToTheSameDocument) {
  auto film = sampleDocument();
  film->changeDub(std::nullopt);
  Value clips = Value::array({Value(kVoice), Value(kVoice2)});
  // The clip list only travels in the text; set it through a read.
  auto withClips = reader();
  ASSERT_TRUE(withClips->readContainer(
      *withLine2(film->toBytes(),
                 R"({"__STAGE":[854,480,600],"__SOUNDS":["A00000000000000000007","A00000000000000000008"]})"),
      true));
  EXPECT_EQ(withClips->sounds().toJson(), clips.toJson());

  auto back = reader();
  ASSERT_TRUE(back->readContainer(*film->toBytes(), true));
  EXPECT_EQ(back->id(), std::string(kFilm));
  EXPECT_EQ(back->url(), std::string("http://films/x"));
  EXPECT_EQ(back->stageWidth(), 854);
  EXPECT_EQ(back->stageHeight(), 480);
  EXPECT_EQ(back->stagePixel(), 600);
  EXPECT_EQ(back->version(), std::string("CORE_0.1"));
  EXPECT_EQ(back->totalTime(), 12.25);
  // The voice-over was cleared with nullopt before writing, but after a read it is an empty
  // string, not nullopt.
  EXPECT_EQ(back->dub(), std::string(""));
  EXPECT_EQ(back->bgMusic(), std::string("300000000000000000001"));
  EXPECT_EQ(back->content(),
            std::string("S={\"s\":1};\nSubtitle.play(\"5L2g5aW9\");\n<Script>\n</Script>\n"));
  // The same ids (the order of the entries may differ).
  auto sorted = [](std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  EXPECT_EQ(sorted(back->sourceList()->getSources()), sorted(film->sourceList()->getSources()));
  EXPECT_EQ(back->sourceList()->getActionsArray(), film->sourceList()->getActionsArray());
  EXPECT_EQ(back->sourceList()->getBundleFaces("200000000000000000001"), (std::vector<int>{45, 90}));
  EXPECT_EQ(back->sourceList()->getBundleFaces("220000000000000000001"), std::vector<int>{0});
  auto voice = otherAssets->getSoundByteArray(ResUtils::getDubFullName(kVoice));
  ASSERT_TRUE(voice);
  EXPECT_EQ(voice->toString(), "ID3 voice one");
  EXPECT_EQ(otherAssets->getSoundByteArray(ResUtils::getDubFullName(kVoice2))->toString(), "ID3 voice two");
}

TEST_F(ScreenplayDocumentTest, ContainersThatCannotBeReadAreRefusedAndDamagedRecordsSkipped) {
  const std::string film = kFilm;
  const std::string text = "\n{}\nS={};";
  struct Case {
    const char* what;
    std::vector<Item> items;
  };
  // Most cases pair one defect with otherwise good items, so the named defect is what causes the
  // refusal. A container with no items at all is refused too.
  const std::vector<Case> cases = {
      {"header not JSON", {{"0", "{oops"}, {film, text}}},
      {"header not an object", {{"0", "[1]"}, {film, text}}},
      {"no script item", {{"0", "{}"}, {"930000000000000000001", "{}"}}},
      {"script item without content", {{"0", "{}"}, {film, ""}}},
      {"line 2 not JSON", {{film, "\n{bad\nS={};"}}},
      {"film id not a material id", {{"90ab/cd", text}}},
      {"nothing", {}},
  };
  for (const auto& c : cases) {
    auto doc = reader();
    EXPECT_FALSE(doc->readContainer(*bytesOf(tools::FilmContainer::write(c.items, true)), true)) << c.what;
  }
  // Neither input is deflated data, and both are passed as the download form; one is very short,
  // the other longer, and both must give false rather than throw.
  for (const std::string& junk : {std::string("junk"), std::string(100, 'x')})
    EXPECT_FALSE(reader()->readContainer(*bytesOf(junk), false));
  // A container that would read in full is cut three bytes short, so its last item is incomplete
  // and the whole read fails.
  std::string cut = tools::FilmContainer::write({{film, text}}, true);
  EXPECT_FALSE(reader()->readContainer(*bytesOf(cut.substr(0, cut.size() - 3)), true));
  // In the download form the script text follows a 4-byte number; 3 bytes are no text.
  EXPECT_FALSE(reader()->readContainer(
      *bytesOf(tools::FilmContainer::deflate(tools::FilmContainer::write({{film, "abc"}}, false))), false));

  // A damaged record is skipped, the others are registered; a header id that is
  // not a material id is ignored, the script item names the film.
  auto doc = reader();
  // One read mixes a header with an unusable id, a bundle that is not JSON, an action with no
  // content, an item whose id contains a slash, and a good script item. The result is still true.
  ASSERT_TRUE(doc->readContainer(*bytesOf(tools::FilmContainer::write({{"0", R"({"id":"../x","url":"u"})"},
                                                                       {"200000000000000000009", "{not json"},
                                                                       {"930000000000000000009", ""},
                                                                       {"20a/b", "{}"},
                                                                       {film, text}},
                                                                      true)),
                                 true));
  EXPECT_EQ(doc->id(), film);
  // Just the header's id is dropped; its URL is still taken over.
  EXPECT_EQ(doc->url(), std::string("u"));
  EXPECT_FALSE(otherAssets->getBundleInfo("200000000000000000009"));
  // Empty content does not count as damage for an action: it is registered, with the id taken from
  // the item.
  ASSERT_TRUE(otherAssets->getAnimInfo("930000000000000000009"));
  EXPECT_EQ(otherAssets->getAnimInfo("930000000000000000009")->id, std::string("930000000000000000009"));
}

TEST_F(ScreenplayDocumentTest, TheSampleFilmReadsInTheDownloadForm) {
  std::ifstream in(samplegen::materialRoot() + "/" + samplegen::filmPath(samplegen::FILM_ID),
                   std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that can't be opened yields an empty vector, so the test stops here instead of failing
  // later on an unreadable container.
  ASSERT_FALSE(data.empty());
  auto film = std::make_shared<Screenplay>(std::string(samplegen::FILM_ID), std::string("http://x/film"),
                                           Value(), assets);
  ASSERT_TRUE(film->readContainer(ByteArray(data), false));
  EXPECT_EQ(film->id(), std::string(samplegen::FILM_ID));
  EXPECT_EQ(film->totalTime(), samplegen::FILM_SECONDS);
  EXPECT_EQ(film->dub(), std::string(samplegen::VOICE_OVER_ID));
  EXPECT_EQ(film->bgMusic(), std::string(samplegen::MUSIC_ID));
  EXPECT_EQ(film->sourceList()->getActionsArray(),
            (std::vector<std::string>{samplegen::FINAL_ACTION_ID, samplegen::LOOPED_ACTION_ID}));
  EXPECT_EQ(film->sourceList()->getBundleFaces(samplegen::CHARACTER_IDS[0]), (std::vector<int>{45, 90}));
  // 180 before 90 shows that facings are not sorted by size when read.
  EXPECT_EQ(film->sourceList()->getBundleFaces(samplegen::CHARACTER_IDS[1]), (std::vector<int>{180, 90}));
  EXPECT_EQ(film->sourceList()->getBundleFaces(samplegen::PROP_ID), std::vector<int>{0});
  EXPECT_TRUE(assets->getSoundByteArray(ResUtils::getDubFullName(samplegen::VOICE_OVER_ID)));
  // The download form's prefix is not part of the text.
  EXPECT_EQ(film->content()->substr(0, 2), "S=");
}

}  // namespace
}  // namespace tarvine
