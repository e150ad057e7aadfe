// Loading films from the stand-in's film service and from the user's draft.

#include <gtest/gtest.h>

#include "engine/assets/BundleLoadHelper.h"
#include "engine/assets/ResUtils.h"
#include "engine/player/LocalScriptServer.h"
#include "engine/player/PlayerResult.h"
#include "engine/player/tests/ScreenplayTestSupport.h"
#include "tools/server/FilmContainer.h"

namespace tarvine {
namespace {

using platform::Value;
using tools::LoopbackServer;
namespace sg = samplegen;

// Runs whole loads against a local HTTP server. A test registers routes or faults, creates a
// document for an id and URL, and compares the list of result codes that load() returns; comparing
// with a one-element list checks both the code and that it was reported exactly once. The second
// argument of load() chooses between the film service (false) and the user's draft (true).
class ScreenplayLoadTest : public screenplay_test::ServiceFixture {
 protected:
  std::string sampleUrl() const { return url("/material/" + sg::filmPath(sg::FILM_ID)); }
  // A route answering a download-form film made of these items.
  void serveFilm(const std::string& path, const std::vector<tools::FilmContainer::Item>& items) {
    // Built once and captured by value, so the route can go on answering after this function has
    // returned.
    std::string body = tools::FilmContainer::deflate(tools::FilmContainer::write(items, false));
    server.route("GET", path, [body](const LoopbackServer::Request&) {
      return LoopbackServer::Reply{200, "application/octet-stream", body, {}};
    });
  }
};

TEST_F(ScreenplayLoadTest, TheSampleFilmLoadsWithEveryMaterialRegistered) {
  auto film = document(std::string(sg::FILM_ID), sampleUrl());
  // An ASSERT, because the checks below make sense only for a film that has loaded.
  ASSERT_EQ(load(film, false), std::vector<int>{PlayerResult::OK});
  EXPECT_EQ(film->id(), std::string(sg::FILM_ID));
  EXPECT_EQ(film->totalTime(), sg::FILM_SECONDS);
  EXPECT_EQ(film->stageWidth(), 854);
  ASSERT_TRUE(film->content());
  // Every material the film names is held, with the atlases of its facings.
  for (const char* id : {sg::CHARACTER_IDS[0], sg::CHARACTER_IDS[1], sg::PROP_ID}) {
    ASSERT_TRUE(assets->getBundleInfo(id)) << id;
    // Atlases are held per facing under a name made from id and facing, so a bundle listed with 45
    // and 90 needs two of them.
    for (int facing : film->sourceList()->getBundleFaces(id))
      EXPECT_TRUE(assets->getBundleTextureAtlas(BundleLoadHelper::atlasName(id, facing)))
          << id << " " << facing;
  }
  EXPECT_TRUE(assets->getAnimInfo(sg::LOOPED_ACTION_ID));
  EXPECT_TRUE(assets->getAnimInfo(sg::FINAL_ACTION_ID));
  // Music is looked up by its plain id, while a voice-over needs the name that getDubFullName()
  // makes from its id.
  EXPECT_TRUE(assets->getSoundByteArray(sg::MUSIC_ID));
  EXPECT_TRUE(assets->getSoundByteArray(ResUtils::getDubFullName(sg::VOICE_OVER_ID)));
  // The film request carried the login header; the voice-over the film carries is not fetched again.
  auto requests = server.requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.front().header("X-TOKEN-ID"), screenplay_test::kToken);
  // The film's container already brought the voice-over's bytes, so its own address must see no
  // request.
  EXPECT_EQ(server.countRequests("/material/" + sg::voiceOverPath(sg::FILM_ID, sg::VOICE_OVER_ID)), 0u);
  EXPECT_FALSE(assets->isLoading());
}

TEST_F(ScreenplayLoadTest, EveryFailedDownloadEndsOnceWithNetError) {
  const std::string film = "900000000000000000777";
  const std::string text = "\n{}\nS={};";
  struct Case {
    const char* what;
    std::string path;
    LoopbackServer::Fault fault;
  };
  // Each faulty path also gets a well-formed film below, so the failure comes from the transfer
  // and not from the content.
  server.setFault("/f/404", LoopbackServer::Fault::NotFound);
  server.setFault("/f/500", LoopbackServer::Fault::ServerError);
  server.setFault("/f/empty", LoopbackServer::Fault::Empty);
  server.setFault("/f/cut", LoopbackServer::Fault::Truncate);
  server.setFault("/f/stall", LoopbackServer::Fault::Stall);
  for (const char* p : {"/f/404", "/f/500", "/f/empty", "/f/cut", "/f/stall"})
    serveFilm(p, {{film, "xxxx" + text}});
  serveFilm("/f/no-script", {{"0", "{}"}});
  serveFilm("/f/bad-header", {{"0", "{oops"}, {film, "xxxx" + text}});
  serveFilm("/f/bad-line2", {{film, "xxxx\n{oops\nS={};"}});
  serveFilm("/f/no-content", {{"0", "{}"}, {film, ""}});
  // A refusal arrives with status 200 and a JSON body, so the status alone can't tell it from a
  // film; it must still end as NET_ERROR.
  server.route("GET", "/f/refused", [](const LoopbackServer::Request&) {
    return LoopbackServer::Reply{200, "application/json", R"({"errId":3,"errMsg":"no such film"})", {}};
  });
  for (const char* path : {"/f/404", "/f/500", "/f/empty", "/f/cut", "/f/stall", "/f/no-script",
                           "/f/bad-header", "/f/bad-line2", "/f/no-content", "/f/refused"}) {
    auto doc = document(film, url(path));
    // The stalled download alone waits a short idle time-out.
    int stalledAfter = std::string(path) == "/f/stall" ? 0 : -1;
    EXPECT_EQ(load(doc, false, stalledAfter), std::vector<int>{PlayerResult::NET_ERROR}) << path;
  }
  // The same film in good order loads.
  serveFilm("/f/good", {{"0", R"({"id":"900000000000000000999","url":"elsewhere"})"},
                        {"900000000000000000999", "xxxx" + text}});
  // The request is for ...777 while header and script item both say ...999. A document created
  // without an id takes the container's; this one already has an id and URL and must keep them.
  auto good = document(film, url("/f/good"));
  EXPECT_EQ(load(good, false), std::vector<int>{PlayerResult::OK});
  // A download keeps the id and URL it was asked for.
  EXPECT_EQ(good->id(), film);
  EXPECT_EQ(good->url(), url("/f/good"));
}

TEST_F(ScreenplayLoadTest, AFilmWithoutAUsableIdOrAddressIsNotFetched) {
  // Empties the request log so that the count at the end covers these loads alone.
  server.clearRequests();
  // Two ids with characters a material id can't have, each with a usable address, then a good id
  // with an empty address. Either defect is enough to stop the load before a request goes out, yet
  // NET_ERROR is still reported.
  for (auto [id, address] : std::vector<std::pair<std::string, std::string>>{
           {"90/../../x", url("/f")}, {"90 1", url("/f")}, {sg::FILM_ID, ""}}) {
    auto doc = document(id, address);
    EXPECT_EQ(load(doc, false), std::vector<int>{PlayerResult::NET_ERROR}) << id;
  }
  EXPECT_EQ(server.requests().size(), 0u);
}

TEST_F(ScreenplayLoadTest, ADraftLoadsForItsUserAndNoDraftIsAFailure) {
  auto none = document();
  EXPECT_EQ(load(none, true), std::vector<int>{PlayerResult::NET_ERROR});

  // Save the sample film as the user's draft, then open it as the editor does.
  auto sample = document(std::string(sg::FILM_ID), sampleUrl());
  ASSERT_EQ(load(sample, false), std::vector<int>{PlayerResult::OK});
  // toBytes() throws when the script or the mp3 list is missing, so both are set on the loaded
  // document before it is saved.
  auto script = std::make_shared<StringBuffer>();
  script->append(Value(*sample->content()));
  sample->setScript(script);
  sample->setMp3s(std::vector<std::string>{sg::VOICE_OVER_ID});
  sample->save2Local();
  EXPECT_TRUE(LocalScriptServer::instance().checkScript(std::string("10086")));

  // Drops what the first load registered, so the materials found below were brought in by opening
  // the draft.
  assets->clear();
  server.clearRequests();
  auto draft = document();
  ASSERT_EQ(load(draft, true), std::vector<int>{PlayerResult::OK});
  // The draft document was created without an id; this one comes from the saved container.
  EXPECT_EQ(draft->id(), std::string(sg::FILM_ID));
  EXPECT_EQ(draft->content(), sample->content());
  EXPECT_TRUE(assets->getBundleInfo(sg::CHARACTER_IDS[1]));
  EXPECT_TRUE(assets->getSoundByteArray(ResUtils::getDubFullName(sg::VOICE_OVER_ID)));
  // The film itself came from the local store, so the film service was not asked for it.
  EXPECT_EQ(server.countRequests("/film/"), 0u);

  // Another user has no draft; an unreadable draft is a failure too.
  ConfigInfo::instance()->currentUser = std::string("other");
  EXPECT_EQ(load(document(), true), std::vector<int>{PlayerResult::NET_ERROR});
  // Now this user does have a draft, but its bytes are no container. The outcome is the same
  // NET_ERROR as for a missing one.
  LocalScriptServer::instance().saveScript(std::string("other"),
                                           platform::ByteArray::fromString("not a film"));
  EXPECT_EQ(load(document(), true), std::vector<int>{PlayerResult::NET_ERROR});
}

// dispose() follows directly on the start of the download. The wait gives a late answer time to
// arrive; without it the list would be empty simply because nothing had finished yet.
TEST_F(ScreenplayLoadTest, ADisposedDocumentReportsNothing) {
  auto doc = document(std::string(sg::FILM_ID), sampleUrl());
  screenplay_test::Outcomes out;
  doc->loadRemote(out.callback());
  doc->dispose();
  settle(1500);
  EXPECT_TRUE(out.codes->empty());
}

}  // namespace
}  // namespace tarvine
