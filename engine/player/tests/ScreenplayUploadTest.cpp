// Uploading films to the stand-in's film service: numbering, preview,
// screenplay, and every way each request can fail.

#include <gtest/gtest.h>

#include "engine/foundation/Json.h"
#include "engine/player/LocalScriptServer.h"
#include "engine/player/PlayerResult.h"
#include "engine/player/tests/ScreenplayTestSupport.h"
#include "tools/server/FilmContainer.h"

namespace tarvine {
namespace {

using platform::ByteArray;
using platform::Value;
using tools::LoopbackServer;

// Fixture for uploads: builds small films that can be written and turns the server's request log
// into a list that a test can compare in one step.
class ScreenplayUploadTest : public screenplay_test::ServiceFixture {
 protected:
  // A small new film ready to be written.
  ScreenplayRef newFilm(const Text& id = std::nullopt) {
    // Without an id the film has to be numbered by the service first. The tests that pass an id
    // expect results from the screenplay step instead.
    auto film = document(id, std::nullopt);
    film->create();
    auto text = std::make_shared<StringBuffer>();
    text->append(
        Value("S={\"s\":0,\"c\":{},\"sc\":{},\"r\":[],\"sr\":[]};\nfinality();\n<Script>\n</Script>\n"));
    film->setScript(text);
    // An empty list stands for a film without voice-over, so these uploads need no sound in the
    // asset manager.
    film->setMp3s(std::vector<std::string>{});
    return film;
  }
  // Gives the requests as "METHOD path" in the order of the server's log, so a comparison catches
  // missing, extra and swapped requests alike.
  std::vector<std::string> paths() const {
    std::vector<std::string> out;
    for (const auto& r : server.requests()) out.push_back(r.method + " " + r.path);
    return out;
  }
  const tools::FilmService::Paths& p() const { return service->paths(); }
};

TEST_F(ScreenplayUploadTest, ANewFilmIsNumberedThenSendsItsPreviewThenItsScreenplay) {
  // The two leading bytes are not valid UTF-8, which shows that the picture travels as raw bytes.
  // The space after \xD8 is needed: a hex escape takes in all hex digits that follow, and the "c"
  // of "cover" is one.
  LocalScriptServer::instance().savePreview(std::string("10086"), ByteArray::fromString("\xFF\xD8 cover"));
  auto film = newFilm();
  ASSERT_EQ(upload(film), std::vector<int>{PlayerResult::OK});
  EXPECT_EQ(paths(), (std::vector<std::string>{"GET " + p().createScript, "POST " + p().previewSave,
                                               "POST " + p().scriptSave}));
  for (const auto& r : server.requests())
    EXPECT_EQ(r.header("X-TOKEN-ID"), screenplay_test::kToken) << r.path;
  // Fatal, because the next line reads element 0.
  ASSERT_EQ(service->numbered().size(), 1u);
  const std::string id = service->numbered()[0];
  // The upload writes the number and the address back into the film object itself, so the caller's
  // document can be used further without loading it again.
  EXPECT_EQ(film->id(), id);
  EXPECT_EQ(film->url(), service->filmUrl(id));

  // The preview container: header without URL, then the picture under the film id.
  auto preview = tools::FilmContainer::read(service->previews().at(0).body, true);
  // Fatal, because both items are read by index below.
  ASSERT_EQ(preview.size(), 2u);
  Value header = Json::decode(preview[0].content);
  EXPECT_EQ(header.get("id").toString(), id);
  EXPECT_FALSE(header.has("url"));
  EXPECT_EQ(preview[1].id, id);
  EXPECT_EQ(preview[1].content, "\xFF\xD8 cover");
  // The screenplay's header item carries the new id and URL.
  auto sent = tools::FilmContainer::read(service->screenplays().at(0).body, true);
  EXPECT_EQ(Json::decode(sent[0].content).get("url").toString(), service->filmUrl(id));
  EXPECT_EQ(sent[1].id, id);
  // The service's clock was taken over.
  EXPECT_GT(ConfigInfo::instance()->serverTimestamp, 1466000000000);

  // Numbered once: a second upload only sends the screenplay.
  server.clearRequests();
  EXPECT_EQ(upload(film), std::vector<int>{PlayerResult::OK});
  EXPECT_EQ(paths(), std::vector<std::string>{"POST " + p().scriptSave});
}

// A missing preview is no error: its request is skipped and the upload still ends with OK.
TEST_F(ScreenplayUploadTest, WithoutAStoredPreviewOnlyTheIdAndTheScreenplayAreSent) {
  auto film = newFilm();
  ASSERT_EQ(upload(film), std::vector<int>{PlayerResult::OK});
  EXPECT_EQ(paths(), (std::vector<std::string>{"GET " + p().createScript, "POST " + p().scriptSave}));
}

TEST_F(ScreenplayUploadTest, EachRequestsFailuresGiveItsOwnCode) {
  // Saved once for the whole loop. The preview and screenplay cases rely on it being there, since
  // without it the second request would not be made.
  LocalScriptServer::instance().savePreview(std::string("10086"), ByteArray::fromString("cover"));
  const std::string create = p().createScript, preview = p().previewSave, save = p().scriptSave;
  // Three routes with five faults each. Within a route the code is the same, except for the
  // screenplay: an empty reply there gives UPLOAD_NET_ERROR, while the other four faults give
  // UPLOAD_SCRIPT_ERROR.
  const std::vector<std::tuple<std::string, LoopbackServer::Fault, int>> cases = {
      {create, LoopbackServer::Fault::NotFound, PlayerResult::NET_ERROR},
      {create, LoopbackServer::Fault::ServerError, PlayerResult::NET_ERROR},
      {create, LoopbackServer::Fault::Empty, PlayerResult::NET_ERROR},
      {create, LoopbackServer::Fault::Truncate, PlayerResult::NET_ERROR},
      {create, LoopbackServer::Fault::Stall, PlayerResult::NET_ERROR},
      {preview, LoopbackServer::Fault::NotFound, PlayerResult::UPLOAD_NET_ERROR},
      {preview, LoopbackServer::Fault::ServerError, PlayerResult::UPLOAD_NET_ERROR},
      {preview, LoopbackServer::Fault::Empty, PlayerResult::UPLOAD_NET_ERROR},
      {preview, LoopbackServer::Fault::Truncate, PlayerResult::UPLOAD_NET_ERROR},
      {preview, LoopbackServer::Fault::Stall, PlayerResult::UPLOAD_NET_ERROR},
      {save, LoopbackServer::Fault::NotFound, PlayerResult::UPLOAD_SCRIPT_ERROR},
      {save, LoopbackServer::Fault::ServerError, PlayerResult::UPLOAD_SCRIPT_ERROR},
      {save, LoopbackServer::Fault::Empty, PlayerResult::UPLOAD_NET_ERROR},
      {save, LoopbackServer::Fault::Truncate, PlayerResult::UPLOAD_SCRIPT_ERROR},
      {save, LoopbackServer::Fault::Stall, PlayerResult::UPLOAD_SCRIPT_ERROR},
  };
  for (const auto& [route, fault, code] : cases) {
    // Faults and request log are both reset, so a case meets its own fault alone and the count
    // below starts at zero.
    server.clearFaults();
    server.clearRequests();
    server.setFault(route, fault);
    // A fresh film for each case: one that got its number in an earlier case would skip the
    // numbering, and the requests would no longer match the table.
    auto film = newFilm();
    SCOPED_TRACE(route + " fault " + std::to_string(static_cast<int>(fault)));
    // A stalled step alone waits a short idle time-out; the steps before it
    // (numbering, then the preview) answer first.
    int stalledAfter = fault != LoopbackServer::Fault::Stall ? -1 : route == create ? 0 : route == preview ? 1 : 2;
    // With -1 no request is stalled. For a stall on the screenplay the value is 2: the replies to
    // numbering and preview are let through, and the third request then waits the short idle
    // time-out.
    EXPECT_EQ(upload(film, stalledAfter), std::vector<int>{code});
    // Nothing is sent after a failed step.
    size_t sent = server.countRequests(save);
    // A fault on the screenplay route still means that one request arrived there; a fault on an
    // earlier route must leave the count at 0.
    EXPECT_EQ(sent, route == save ? 1u : 0u);
    if (route == create) {
      // A failed numbering leaves the film with the default id, not with a half-read one.
      EXPECT_EQ(film->id(), std::string(Screenplay::DEFAULT_ID));
    }
  }
}

TEST_F(ScreenplayUploadTest, RefusalsOfTheServiceAreReported) {
  // A wrong token: the numbering is refused.
  auto film = std::make_shared<Screenplay>(std::nullopt, std::nullopt,
                                           Value::map({{"X-TOKEN-ID", Value("stolen")}}), assets);
  // The film is set up by hand because document() would attach the fixture's valid token.
  film->create();
  film->setScript(std::make_shared<StringBuffer>());
  film->setMp3s(std::vector<std::string>{});
  EXPECT_EQ(upload(film), std::vector<int>{PlayerResult::NET_ERROR});
  // A film the service never numbered: the screenplay is refused.
  EXPECT_EQ(upload(newFilm(std::string("900000000000000000555"))),
            std::vector<int>{PlayerResult::UPLOAD_SCRIPT_ERROR});
  // The same id is accepted once the service knows it, so the refusal above came from the unknown
  // id and not from the film's content.
  service->addFilm("900000000000000000555");
  EXPECT_EQ(upload(newFilm(std::string("900000000000000000555"))), std::vector<int>{PlayerResult::OK});

  // A numbering reply without a usable id ends with 10.
  server.route("GET", "/film/odd", [](const LoopbackServer::Request&) {
    // Status 200 and errId 0 make the reply look like a success, so the error can come only from
    // the check of scriptId itself.
    return LoopbackServer::Reply{200, "application/json", R"({"errId":0,"result":{"scriptId":"../x"}})", {}};
  });
  // This changes the shared configuration. SetUp resets that instance, so the odd address does not
  // reach the next test.
  ConfigInfo::instance()->createScriptUrl = url("/film/odd");
  EXPECT_EQ(upload(newFilm()), std::vector<int>{PlayerResult::NET_ERROR});
}

TEST_F(ScreenplayUploadTest, AFilmThatCannotBeWrittenSendsNothingAndSaysSo) {
  // The service knows this film, so a failure below cannot be its refusal of an unknown id.
  service->addFilm("900000000000000000556");
  auto film = newFilm(std::string("900000000000000000556"));
  // NaN is the value that cannot be written; the rest of the film is the same as in the tests that
  // succeed.
  film->changeTotalTime(std::nan(""));
  server.clearRequests();
  // The code is the same as for a refused screenplay. The request count of zero on the next line
  // tells the two apart.
  EXPECT_EQ(upload(film), std::vector<int>{PlayerResult::UPLOAD_SCRIPT_ERROR});
  EXPECT_EQ(server.requests().size(), 0u);
  // Nor is such a film saved as a draft: the previous draft stays.
  LocalScriptServer::instance().saveScript(std::string("10086"), ByteArray::fromString("previous"));
  // The exception has to come before the stored draft is touched, which the check for "previous"
  // confirms.
  EXPECT_THROW(film->save2Local(), std::invalid_argument);
  EXPECT_EQ(LocalScriptServer::instance().getScript(std::string("10086"))->toString(), "previous");
}

}  // namespace
}  // namespace tarvine
