// The film service of the stand-in, answered by the runtime's own HTTP client.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/RunLoop.h"
#include "platform/runtime/HTTPStatusEvent.h"
#include "platform/runtime/URLLoader.h"
#include "tools/server/FilmContainer.h"
#include "tools/server/FilmService.h"
#include "tools/server/LoopbackServer.h"

using platform::RunLoop;
using platform::URLRequest;
using tools::FilmContainer;
using tools::FilmService;
using tools::LoopbackServer;

namespace {

// status stays 0 if no status event arrives, and done is set by success and failure alike.
struct Answer {
  int status = 0;
  std::string body;
  bool done = false;
};

class FilmServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The main loop is shared by the whole process, so the manual clock set here is undone by
    // reset() in TearDown.
    RunLoop::main().useManualClock();
    service.setToken("T1");
    server.start();
  }
  void TearDown() override {
    server.stop();
    RunLoop::main().reset();
  }
  // Sends one request and runs the main loop until it has ended, so tests read as if the calls
  // were synchronous.
  std::shared_ptr<Answer> call(const std::string& method, const std::string& url, const std::string& token,
                               const std::string& body = {}) {
    URLRequest req(url);
    req.method = method;
    // An empty token leaves the header out altogether, which is how tests make a request without a
    // token.
    if (!token.empty()) req.requestHeaders.push_back({"X-TOKEN-ID", token});
    // The body is sent for POST only; with any other method it is ignored.
    if (method == URLRequest::POST) {
      req.data = platform::ByteArray::fromString(body);
      req.contentType = "application/octet-stream";
    }
    auto answer = std::make_shared<Answer>();
    auto loader = std::make_shared<platform::URLLoader>();
    loader->on("httpResponseStatus", [answer](platform::Event& e) {
      answer->status = static_cast<platform::HTTPStatusEvent&>(e).status();
    });
    // The handler is stored in the loader, so a shared pointer captured there would keep the
    // loader alive in a cycle; the weak one does not.
    std::weak_ptr<platform::URLLoader> weak = loader;
    loader->on("complete", [answer, weak](platform::Event&) {
      auto l = weak.lock();
      // A reply without data reads as an empty body and not as a null pointer.
      answer->body = l && l->data() ? l->data()->toString() : "";
      answer->done = true;
    });
    loader->on("ioError", [answer](platform::Event&) { answer->done = true; });
    loader->load(req);
    RunLoop::main().runUntil([answer] { return answer->done; });
    return answer;
  }
  // A screenplay container in the local form.
  static std::string screenplay(const std::string& id, const std::string& headerId) {
    // Three items: the header under "0", the script under the film's id, and a voice-over. The id
    // inside the header is a parameter of its own so that a test can make the two disagree.
    return FilmContainer::write(
        {{"0", "{\"id\":\"" + headerId + "\",\"url\":\"\",\"token\":\"\",\"timestamp\":0}"},
         {id, "line1\n{}\nS={};"},
         {"A00000000000000000001", "ID3 voice"}},
        true);
  }
  static std::string scriptId(const std::string& json) {
    size_t at = json.find("\"scriptId\":\"");
    // 12 is the length of the searched text "scriptId":" with its quotes and colon, and 21 the
    // length of an id. A reply without the field gives an empty string.
    return at == std::string::npos ? "" : json.substr(at + 12, 21);
  }

  LoopbackServer server;
  FilmService service{server};
};

// Walks through a film's whole life: get a number, post the preview, post the screenplay, then
// fetch the film and its voice-over back.
TEST_F(FilmServiceTest, NumbersFilmsAndServesUploadedOnesInTheDownloadForm) {
  auto numbered = call(URLRequest::GET, service.createScriptUrl(), "T1");
  ASSERT_EQ(numbered->status, 200);
  std::string id = scriptId(numbered->body);
  EXPECT_EQ(id.size(), 21u);
  EXPECT_EQ(id.substr(0, 2), "90");
  EXPECT_NE(numbered->body.find("\"errId\":0"), std::string::npos);
  EXPECT_NE(numbered->body.find("\"scriptUrl\":\"" + service.filmUrl(id) + "\""), std::string::npos);
  EXPECT_NE(numbered->body.find("\"timestamp\":"), std::string::npos);

  std::string preview = FilmContainer::write({{"0", "{\"id\":\"" + id + "\"}"}, {id, "\xFF\xD8"}}, true);
  EXPECT_NE(call(URLRequest::POST, service.previewSaveUrl(), "T1", preview)->body.find("\"errId\":0"),
            std::string::npos);
  auto saved = call(URLRequest::POST, service.scriptSaveUrl(), "T1", screenplay(id, id));
  EXPECT_NE(saved->body.find("\"errId\":0"), std::string::npos) << saved->body;
  ASSERT_EQ(service.screenplays().size(), 1u);
  // The service keeps the upload byte for byte in the local form; the change to the download form
  // shows only in what it serves.
  EXPECT_EQ(service.screenplays()[0].body, screenplay(id, id));
  EXPECT_EQ(service.screenplays()[0].token, "T1");

  // Fetched without a token: the token guards creating and saving, not downloading.
  auto film = call(URLRequest::GET, service.filmUrl(id), "");
  auto items = FilmContainer::readDownloadForm(film->body);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[1].id, id);
  EXPECT_EQ(items[1].content, "line1\n{}\nS={};");
  EXPECT_EQ(items[2].content, "ID3 voice");
  // The raw script item holds the 4-byte length before its text.
  auto raw = FilmContainer::read(FilmContainer::inflate(film->body), false);
  // The script text has 14 bytes (6 for "line1" and its line break, 3 for "{}" and its own, 5 for
  // "S={};"), hence 0x0e with the high byte first. The explicit size 4 is needed because the
  // literal begins with zero bytes.
  EXPECT_EQ(raw[1].content.substr(0, 4), std::string("\0\0\0\x0e", 4));
  // The voice-over is served where the loaders look for it.
  auto voice = call(URLRequest::GET,
                    server.baseUrl() + "/material/" + id.substr(0, 2) + "/" + id.substr(2, 4) + "/" +
                        id.substr(6, 4) + "/" + id.substr(10, 4) + "/" + id.substr(14, 4) + "/" +
                        id.substr(18, 3) + "/10/0600/A00000000000000000001.mp3",
                    "");
  // The folders split the 21 digits as 2+4+4+4+4+3, so the film 900000000000000000042 would be
  // looked for under 90/0000/0000/0000/0000/042.
  EXPECT_EQ(voice->body, "ID3 voice");
}

// The steps build on each other: errId 1 stands for a missing or wrong token, 3 for a film without
// a number, and 2 for a body that does not hold together.
TEST_F(FilmServiceTest, RefusesRequestsWithoutTheTokenOrForFilmsItDidNotNumber) {
  EXPECT_NE(call(URLRequest::GET, service.createScriptUrl(), "")->body.find("\"errId\":1"),
            std::string::npos);
  EXPECT_NE(call(URLRequest::GET, service.createScriptUrl(), "T2")->body.find("\"errId\":1"),
            std::string::npos);
  // A refused request must not use up a number.
  EXPECT_TRUE(service.numbered().empty());
  // It has the right shape and length, so the refusal can only come from the service not knowing
  // it.
  const std::string unknown = "900000000000000000042";
  EXPECT_NE(call(URLRequest::POST, service.scriptSaveUrl(), "T1", screenplay(unknown, unknown))
                ->body.find("\"errId\":3"),
            std::string::npos);
  EXPECT_NE(call(URLRequest::POST, service.scriptSaveUrl(), "T1",
                 screenplay(FilmService::DEFAULT_ID, FilmService::DEFAULT_ID))
                ->body.find("\"errId\":3"),
            std::string::npos);
  // From here on the film is known, so the refusals that follow are about the body alone.
  service.addFilm(unknown);
  EXPECT_NE(
      call(URLRequest::POST, service.scriptSaveUrl(), "T1", screenplay(unknown, "900000000000000000043"))
          ->body.find("\"errId\":2"),
      std::string::npos);
  EXPECT_NE(call(URLRequest::POST, service.scriptSaveUrl(), "T1", "junk")->body.find("\"errId\":2"),
            std::string::npos);
  EXPECT_NE(call(URLRequest::POST, service.scriptSaveUrl(), "T1", screenplay(unknown, unknown))
                ->body.find("\"errId\":0"),
            std::string::npos);
  // Every save with a valid token is recorded, refused or not: unknown film, default id,
  // mismatched header, junk and the accepted one make 5.
  EXPECT_EQ(service.screenplays().size(), 5u);
  // This id stood only in the header of the refused upload, so no film may exist under it.
  EXPECT_TRUE(service.download("900000000000000000043").empty());
}

TEST_F(FilmServiceTest, TheEmptyFaultAnswersNothing) {
  server.setFault(service.paths().createScript, LoopbackServer::Fault::Empty);
  auto answer = call(URLRequest::GET, service.createScriptUrl(), "T1");
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->body, "");
  // Status 200 with an empty body looks the same as a reply whose text was lost, so the test also
  // makes sure that the load really ended.
  EXPECT_TRUE(answer->done);
}

// Plays a restart: one service writes into a folder, then a second one on its own server reads the
// same folder and must carry on from there.
TEST_F(FilmServiceTest, AKeptServiceStartsAgainFromWhatItWasGiven) {
  const auto folder = std::filesystem::path(::testing::TempDir()) / "film-service-kept";
  // Clears what an interrupted earlier run may have left, since any kept film would change the
  // count of works below.
  std::filesystem::remove_all(folder);
  service.keepIn(folder.string());
  const std::string first = scriptId(call(URLRequest::GET, service.createScriptUrl(), "T1")->body);
  std::string preview = FilmContainer::write({{"0", "{\"id\":\"" + first + "\"}"}, {first, "\xFF\xD8"}}, true);
  ASSERT_NE(call(URLRequest::POST, service.previewSaveUrl(), "T1", preview)->body.find("\"errId\":0"),
            std::string::npos);
  ASSERT_NE(call(URLRequest::POST, service.scriptSaveUrl(), "T1", screenplay(first, first))->body.find("\"errId\":0"),
            std::string::npos);
  // A refused request is not kept.
  ASSERT_NE(call(URLRequest::POST, service.scriptSaveUrl(), "T1", "junk")->body.find("\"errId\":2"),
            std::string::npos);

  LoopbackServer again;
  FilmService later{again};
  // The folder is given before the server starts, so no request can arrive while the kept films
  // are still unknown.
  later.keepIn(folder.string());
  again.start();
  const auto works = later.worksOf()("T1");
  ASSERT_EQ(works.size(), 1u);
  EXPECT_EQ(works[0].id, first);
  EXPECT_EQ(works[0].thumbPath, later.paths().thumbs + first);
  // Both services answer with identical bytes, so the kept form loses nothing of the film.
  EXPECT_EQ(later.download(first), service.download(first));
  EXPECT_TRUE(later.screenplays().empty()) << "what was kept is not counted as received";
  auto film = FilmContainer::readDownloadForm(call(URLRequest::GET, later.filmUrl(first), "")->body);
  ASSERT_EQ(film.size(), 3u);
  EXPECT_EQ(film[1].content, "line1\n{}\nS={};");
  // The numbering goes on, and the film may be saved again.
  const std::string second = scriptId(call(URLRequest::GET, later.createScriptUrl(), "T1")->body);
  // If the numbering began anew, the second service could hand out the first film's id again and a
  // save would overwrite it.
  EXPECT_NE(second, first);
  EXPECT_NE(call(URLRequest::POST, later.scriptSaveUrl(), "T1", screenplay(first, first))->body.find("\"errId\":0"),
            std::string::npos);
  // TearDown stops only the fixture's server, so this one is stopped here, before its folder is
  // removed.
  again.stop();
  std::filesystem::remove_all(folder);
}

}  // namespace
