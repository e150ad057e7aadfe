// The stand-in's upload service, answered by the SDK's cloud storage client.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/core/tests/TestWorld.h"
#include "platform/sdk/CloudUploadManager.h"
#include "platform/sdk/CloudUploadReply.h"
#include "tools/server/LoopbackServer.h"
#include "tools/server/ShareService.h"

namespace platform::sdk {
namespace {

// Shared by the callbacks and the test. calls counts completions, so one that fires twice shows up
// as 2 and is not hidden by the last result.
struct Outcome {
  int calls = 0;
  bool ok = false;
  platform::Value reply;
  std::vector<double> progress;
};

class CloudUploadTest : public platform::test::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    // Film "500" is registered before the tests ask for its upload token, and the manager is built
    // once the server runs, with the address the service then gives.
    share.addFilm("500", {});
    server.start();
    manager = std::make_shared<CloudUploadManager>(share.uploadUrl());
  }
  void TearDown() override {
    server.stop();
    TestWorld::TearDown();
  }

  // Turns the asynchronous upload into a blocking call by running the main loop until the
  // completion has fired.
  std::shared_ptr<Outcome> upload(std::string bytes, const std::string& token) {
    auto out = std::make_shared<Outcome>();
    CloudUploadManager::Option option;
    // The callbacks are tied to the fixture's owner and hold the outcome by shared pointer, so a
    // call that comes after upload() has returned still has a place to write to.
    option.progressHandler = platform::callable_fn(owner, [out](double f) {
      out->progress.push_back(f);
    });
    manager->putData(std::make_shared<const std::string>(std::move(bytes)), token,
                     CloudUploadManager::Completion(platform::callable_fn(
                         owner,
                         [out](bool ok, const platform::Value& reply) {
                           ++out->calls;
                           out->ok = ok;
                           out->reply = reply;
                         })),
                     option);
    EXPECT_TRUE(platform::RunLoop::main().runUntil([out] { return out->calls > 0; }));
    // Gives the loop one more turn without moving time, so that a second completion already
    // waiting would be counted.
    platform::RunLoop::main().advance(0);
    return out;
  }

  static std::string video(size_t n) {
    std::string bytes(n, '\0');
    // 7919 is odd, so every run of 256 bytes holds each byte value once: it begins 0, 239, 222.
    // Zero bytes and bytes above 127 are therefore part of the upload.
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 7919) & 0xff);
    return bytes;
  }

  // The order of these members matters: share is built on server, and is destroyed before it.
  tools::LoopbackServer server;
  tools::ShareService share{server};
  std::shared_ptr<CloudUploadManager> manager;
  std::shared_ptr<int> owner = std::make_shared<int>(0);
};

TEST_F(CloudUploadTest, StoresTheBytesWithTheTokenAndNoKey) {
  std::string bytes = video(3 << 20);
  std::string token = share.uploadToken("500");
  auto out = upload(bytes, token);
  EXPECT_EQ(out->calls, 1);
  ASSERT_TRUE(out->ok);
  auto key = CloudUploadReply::key(out->reply);
  ASSERT_TRUE(key);
  auto uploads = share.uploads();
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].token, token);
  EXPECT_FALSE(uploads[0].keyGiven);
  EXPECT_EQ(uploads[0].key, *key);
  // Compared inside EXPECT_TRUE so that a failure does not print two bodies of 3 MB.
  EXPECT_TRUE(uploads[0].bytes == bytes);
  // Progress follows the bytes sent: rising, ending at the whole body.
  ASSERT_FALSE(out->progress.empty());
  // Strictly rising: a fraction reported twice fails as well as one that falls.
  for (size_t i = 1; i < out->progress.size(); ++i) EXPECT_GT(out->progress[i], out->progress[i - 1]);
  EXPECT_DOUBLE_EQ(out->progress.back(), 1.0);
  EXPECT_EQ(manager->running(), 0);
}

TEST_F(CloudUploadTest, FailuresComeBackOnceAsFailure) {
  struct Case {
    const char* name;
    std::string bytes;
    bool goodToken;
    tools::LoopbackServer::Fault fault;
    // How many requests the server must have seen: 1 shows that a failed upload is not tried
    // again, 0 that an empty body is turned down before anything is sent.
    size_t requests;
  };
  const std::vector<Case> cases = {
      {"token not handed out", video(1000), false, tools::LoopbackServer::Fault::None, 1},
      {"server error", video(1000), true, tools::LoopbackServer::Fault::ServerError, 1},
      {"empty reply", video(1000), true, tools::LoopbackServer::Fault::Empty, 1},
      {"reply cut short", video(1000), true, tools::LoopbackServer::Fault::Truncate, 1},
      {"connection reset", video(1000), true, tools::LoopbackServer::Fault::Reset, 1},
      {"no bytes", "", true, tools::LoopbackServer::Fault::None, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The request log and the faults outlast a case, so both are cleared or the next case would
    // count and suffer what came before.
    server.clearRequests();
    server.clearFaults();
    if (c.fault != tools::LoopbackServer::Fault::None) server.setFault(share.paths().upload, c.fault);
    auto out = upload(c.bytes, c.goodToken ? share.uploadToken("500") : "made-up");
    EXPECT_EQ(out->calls, 1);
    EXPECT_FALSE(out->ok);
    EXPECT_EQ(server.countRequests(share.paths().upload), c.requests);
  }
}

// Unlike the made-up token above, which the server refuses after one request, an empty token ends
// the upload on the client's side.
TEST_F(CloudUploadTest, AMissingTokenSendsNothing) {
  auto out = upload(video(100), "");
  EXPECT_FALSE(out->ok);
  EXPECT_EQ(server.countRequests(share.paths().upload), 0u);
}

// Success and key are separate answers: a caller has to handle ok being true while
// CloudUploadReply::key gives nothing.
TEST_F(CloudUploadTest, AReplyWithoutKeyIsASuccessWithoutKey) {
  share.setUploadWithoutKey(true);
  auto out = upload(video(100), share.uploadToken("500"));
  EXPECT_TRUE(out->ok);
  EXPECT_FALSE(CloudUploadReply::key(out->reply));
}

}  // namespace
}  // namespace platform::sdk
