// A film created, saved as the user's draft, reloaded, uploaded to the
// stand-in, downloaded again and loaded gives back the same film.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/assets/ResUtils.h"
#include "engine/player/LocalScriptServer.h"
#include "engine/player/PlayScript.h"
#include "engine/player/PlayScriptWriter.h"
#include "engine/player/PlayerResult.h"
#include "engine/player/tests/ScreenplayTestSupport.h"
#include "engine/player/tests/ScriptTestUtil.h"

namespace tarvine {
namespace {

using platform::ByteArray;
using platform::Value;
namespace sg = samplegen;

// Gathers what must survive saving and uploading into plain values taken from the play script, the
// source list, the film's own settings and the asset manager. Because it holds copies, a snapshot
// taken early stays valid after the asset manager has been cleared.
struct Snapshot {
  std::vector<std::string> statements;
  std::vector<int> steps;
  std::string section;
  std::vector<std::string> actions;
  std::vector<std::pair<std::string, std::vector<int>>> facings;
  double width, height, pixel, length;
  std::string version, dub, music, voice;

  // The film's body is its loaded content unless a text is given.
  static Snapshot of(const Screenplay& film, const AssetManager& assets, const Text& text = std::nullopt) {
    Snapshot s;
    PlayScript script(text ? *text : film.content().value_or(""));
    // A fatal ASSERT needs a void function and this one returns a value, so a parse error is
    // recorded here and the reading goes on.
    EXPECT_EQ(script.parseError(), "");
    for (const auto& item : *script.loadStack()) s.statements.push_back(test::describe(*item));
    s.steps = script.steps();
    s.section = script.actionScript().toString();
    s.actions = film.sourceList()->getActionsArray();
    std::sort(s.actions.begin(), s.actions.end());
    for (const std::string& id : film.sourceList()->getBundlesArray()) {
      auto faces = film.sourceList()->getBundleFaces(id);
      // Facings also come back from the last element to the first: [90,45] is read as 45, 90.
      std::sort(faces.begin(), faces.end());
      s.facings.emplace_back(id, faces);
    }
    std::sort(s.facings.begin(), s.facings.end());
    s.width = film.stageWidth();
    s.height = film.stageHeight();
    s.pixel = film.stagePixel();
    s.length = film.totalTime();
    s.version = film.version().value_or("");
    s.dub = film.dub().value_or("");
    s.music = film.bgMusic().value_or("");
    // The voice is looked up in the asset manager by the dub's full name, so this compares the
    // sound bytes themselves and not just the id that names them.
    auto bytes = assets.getSoundByteArray(ResUtils::getDubFullName(s.dub));
    s.voice = bytes ? bytes->toString() : "<none>";
    return s;
  }
  // Non-fatal checks let one run report all differing fields. The numbers are compared exactly, so
  // a size or length that loses digits on its way through the text fails.
  void expectSame(const Snapshot& o) const {
    EXPECT_EQ(statements, o.statements);
    EXPECT_EQ(steps, o.steps);
    EXPECT_EQ(section, o.section);
    EXPECT_EQ(actions, o.actions);
    EXPECT_EQ(facings, o.facings);
    EXPECT_EQ(width, o.width);
    EXPECT_EQ(height, o.height);
    EXPECT_EQ(pixel, o.pixel);
    EXPECT_EQ(length, o.length);
    EXPECT_EQ(version, o.version);
    EXPECT_EQ(dub, o.dub);
    EXPECT_EQ(music, o.music);
    EXPECT_EQ(voice, o.voice);
  }
};

class ScreenplayRoundTripTest : public screenplay_test::ServiceFixture {
 protected:
  // What the editor does before it saves or uploads: hand the document the
  // text and the voice-over names.
  static void prepare(Screenplay& film, const std::string& text) {
    auto buffer = std::make_shared<StringBuffer>();
    buffer->append(Value(text));
    film.setScript(buffer);
    std::vector<std::string> names;
    // A film without a voice-over hands over an empty list, so setMp3s is called in either case.
    if (film.dub() && !film.dub()->empty()) names.push_back(*film.dub());
    film.setMp3s(names);
  }

  // The whole road; answers the film as loaded from the service at the end.
  ScreenplayRef travel(const ScreenplayRef& film, const std::string& text) {
    // The draft is written from the text and names handed over here, so this has to come before
    // save2Local.
    prepare(*film, text);
    film->save2Local();
    // The key is the fixture's currentUser. With a stored preview the upload makes three requests;
    // without one the preview request is left out and the expected list below would not match.
    LocalScriptServer::instance().savePreview(std::string("10086"), ByteArray::fromString("cover"));

    // The documents of a test share this asset manager. Emptying it means that the voice must come
    // back out of the draft and cannot simply be left over from the first film.
    assets->clear();
    auto draft = document();
    EXPECT_EQ(load(draft, true), std::vector<int>{PlayerResult::OK});
    prepare(*draft, draft->content().value_or(""));
    // Drops what was requested so far, so that the list checked below holds the upload's requests
    // alone.
    server.clearRequests();
    EXPECT_EQ(upload(draft), std::vector<int>{PlayerResult::OK});
    const auto& p = service->paths();
    std::vector<std::string> sent;
    for (const auto& r : server.requests()) {
      sent.push_back(r.method + " " + r.path);
      EXPECT_EQ(r.header("X-TOKEN-ID"), screenplay_test::kToken) << r.path;
    }
    // The order matters as much as the set: the film gets its number first, then the preview goes
    // out, then the screenplay.
    EXPECT_EQ(sent, (std::vector<std::string>{"GET " + p.createScript, "POST " + p.previewSave,
                                              "POST " + p.scriptSave}));

    assets->clear();
    // The id and URL are read after the upload because the upload fills them in on the draft,
    // which was created here without either.
    auto downloaded = document(draft->id(), draft->url());
    EXPECT_EQ(load(downloaded, false), std::vector<int>{PlayerResult::OK});
    EXPECT_EQ(downloaded->id(), draft->id());
    EXPECT_NE(downloaded->id(), std::string(Screenplay::DEFAULT_ID));
    return downloaded;
  }
};

TEST_F(ScreenplayRoundTripTest, AFilmWithEveryStatementKindComesBackTheSame) {
  // Written by the play-script writer from statements of every kind.
  std::vector<PlayScriptItemRef> items;
  {
    // The text holds eleven statements. A leading "d=2.5;" is the delay of the statement behind it
    // and does not count as one of its own.
    PlayScript seed(
        "S={\"s\":1,\"a\":\"E1\",\"c\":{\"a\":\"Camera\",\"x\":0.1,\"y\":0,\"z\":0.25,\"f\":10,\"s\":0},"
        "\"sc\":{\"a\":\"Camera\",\"x\":0,\"y\":0,\"z\":0,\"f\":40,\"s\":0},"
        "\"r\":[{\"a\":\"S1\",\"c\":9276139,\"i\":\"920000000000000000001\",\"b\":[{\"i\":"
        "\"200000000000000000001\","
        "\"a\":\"B1\",\"x\":0.3,\"y\":0.62,\"z\":0,\"s\":1,\"f\":270,\"ai\":[\"930000000000000000001\",5,"
        "null,[]],"
        "\"ais\":[],\"o\":null,\"t\":0}]}],\"sr\":[]};\n"
        "S1=addScene(\"S1\",16777215,\"920000000000000000001\");\n"
        "Subtitle.setting(\"simhei\",30,16777215,80);\n"
        "B1.x=120;\nB1.alias=\"B2\";\nB1.visible=false;\npx=B1.x;\n"
        "d=2.5;B1.play(\"930000000000000000002\",5,null,[{\"id\":\"220000000000000000001\",\"facing\":0}]);\n"
        "d=2.5;S={\"s\":4,\"c\":{\"a\":\"Camera\",\"x\":0,\"y\":0,\"z\":0,\"f\":10,\"s\":2},\"sc\":{\"a\":"
        "\"Camera\","
        "\"x\":0.1,\"y\":0,\"z\":0.25,\"f\":10,\"s\":0},\"r\":[],\"sr\":[]};\n"
        "Camera.moveTo(0,0,0,2);\nfinality();\n"
        "<Script>\nfunction more(a) { return a + 1; }\n</Script>\n");
    ASSERT_EQ(seed.parseError(), "");
    // A subtitle with Chinese text, added after the subtitle setting as the editor adds it.
    auto line = std::make_shared<PlayScriptItem>();
    line->object = "Subtitle";
    line->fun = "play";
    // The equals and plus signs inside the text must stay part of the string argument and not be
    // read as an assignment or an expression.
    line->setArg(Value::array({Value("你好，世界 = 1 + 1")}));
    const PlayScriptItemList& read = *seed.loadStack();
    for (size_t i = 0; i < read.size(); ++i) {
      items.push_back(read[i]);
      // Index 2 is Subtitle.setting, after S and S1=addScene, so the new line becomes the fourth
      // statement and the eleven become the twelve expected below.
      if (i == 2) items.push_back(line);
    }
  }
  std::string text = PlayScriptWriter::write(items, "function more(a) { return a + 1; }\n");

  auto film = document();
  film->create();
  film->changeTotalTime(2.5);
  // The dub has to be set before prepare, which reads it to build the list of voice-over names.
  film->changeDub(std::string("A00000000000000000031"));
  film->changeBgMusic(std::string(sg::MUSIC_ID));
  // The ids registered here and below are those the statements use: the character and first action
  // stand in the first S step, the second action and the other bundle in B1.play.
  film->sourceList()->addBundle("200000000000000000001", 90);
  film->sourceList()->addAction("930000000000000000001");
  film->sourceList()->addAction("930000000000000000002");
  film->sourceList()->addBundle("220000000000000000001", 0);
  assets->addSoundByteArray(ResUtils::getDubFullName("A00000000000000000031"),
                            ByteArray::fromString("ID3 my voice"));
  prepare(*film, text);
  // This film was built in memory and not loaded, so its text is passed in.
  Snapshot before = Snapshot::of(*film, *assets, text);
  // The voice-over is the film's own: it travels in the container and is
  // served back with the uploaded film.
  ASSERT_EQ(before.statements.size(), 12u);
  ASSERT_EQ(before.voice, "ID3 my voice");

  auto back = travel(film, text);
  Snapshot::of(*back, *assets).expectSame(before);
}

TEST_F(ScreenplayRoundTripTest, TheSampleFilmComesBackTheSame) {
  auto sample = document(std::string(sg::FILM_ID), url("/material/" + sg::filmPath(sg::FILM_ID)));
  ASSERT_EQ(load(sample, false), std::vector<int>{PlayerResult::OK});
  Snapshot before = Snapshot::of(*sample, *assets);
  // Guards against a sample so small that the comparison would prove little.
  EXPECT_GE(before.steps.size(), 5u);
  EXPECT_EQ(before.length, sg::FILM_SECONDS);

  // A new film made of the sample's text and values.
  auto film = document();
  film->create();
  film->changeTotalTime(sample->totalTime());
  film->changeDub(sample->dub());
  film->changeBgMusic(sample->bgMusic());
  for (const std::string& id : sample->sourceList()->getActionsArray()) film->sourceList()->addAction(id);
  // Facings are added one call at a time, so a character with two facings is added twice under the
  // same id.
  for (const std::string& id : sample->sourceList()->getBundlesArray())
    for (int f : sample->sourceList()->getBundleFaces(id)) film->sourceList()->addBundle(id, f);
  // No sound is added for this film. It shares the asset manager the sample was loaded into, and
  // travel saves the draft before it clears that manager.
  auto back = travel(film, *sample->content());
  Snapshot::of(*back, *assets).expectSame(before);
}

}  // namespace
}  // namespace tarvine
