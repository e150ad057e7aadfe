/*
 * Drives URLLoader through the main run loop and checks which events it sends for local files,
 * refused requests, closed loaders and app: URLs. A Record is attached before load(), then
 * advance() lets queued work run, and the test compares the recorded event names and error id.
 * Time comes from the manual clock set by the fixture, so a test that does not advance the loop
 * sees no result.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/RunLoop.h"
#include "platform/runtime/AppDirs.h"
#include "platform/runtime/ErrorEvent.h"
#include "platform/runtime/ProgressEvent.h"
#include "platform/runtime/URLLoader.h"

using namespace platform;

namespace {
// What a loader reported, in order.
struct Record {
  std::vector<std::string> events;
  std::string errorText;
  int errorId = 0;
  // The handlers hold a raw pointer to this record, so it must stay alive and in place for as long
  // as the run loop can still deliver events.
  void watch(URLLoader& l) {
    for (const char* type : {"complete", "ioError", "securityError", "progress", "httpResponseStatus"}) {
      l.on(type, [this](Event& e) {
        events.push_back(e.type());
        // One lambda serves all five types, so the cast picks out the events that carry an error;
        // others leave errorId as it was.
        if (auto* err = dynamic_cast<ErrorEvent*>(&e)) {
          errorText = err->text();
          errorId = err->errorID();
        }
      });
    }
  }
  bool done() const {
    return !events.empty() &&
           (events.back() == "complete" || events.back() == "ioError" || events.back() == "securityError");
  }
};

class URLLoaderLocalTest : public ::testing::Test {
 protected:
  void SetUp() override { RunLoop::main().useManualClock(); }
  // The main loop is shared between tests, so work left over from one must not reach the next.
  void TearDown() override { RunLoop::main().reset(); }
};
}  // namespace

TEST_F(URLLoaderLocalTest, LocalFilesLoadByPathAndFileUrl) {
  std::string dir = std::string(ANIMORA_TEST_OUTPUT_DIR) + "/loader";
  std::filesystem::create_directories(dir);
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // load.
  std::ofstream(dir + "/a b.txt") << "hello";
  for (std::string url : {dir + "/a b.txt", "file://" + dir + "/a%20b.txt"}) {
    auto loader = std::make_shared<URLLoader>();
    Record r;
    r.watch(*loader);
    loader->load(URLRequest(url));
    EXPECT_TRUE(r.events.empty()) << "nothing is delivered inside load()";
    RunLoop::main().advance(0);
    // httpResponseStatus is watched too, so this exact list also shows that a local file reports
    // no status.
    EXPECT_EQ(r.events, (std::vector<std::string>{"progress", "complete"})) << url;
    ASSERT_TRUE(loader->data());
    EXPECT_EQ(loader->data()->toString(), "hello");
  }
}

TEST_F(URLLoaderLocalTest, RefusedRequestsFailOnceAndAsynchronously) {
  struct Case {
    URLRequest request;
    const char* type;
    int id;
  };
  URLRequest badHeader("http://127.0.0.1:9/x");
  badHeader.requestHeaders.push_back({"X-TOKEN-ID", "abc\r\nX-Evil: 1"});
  URLRequest nulHeader("http://127.0.0.1:9/x");
  // The explicit length keeps the NUL; built from the bare literal, the string would end after
  // "a".
  nulHeader.requestHeaders.push_back({"X-A", std::string("a\0b", 3)});
  URLRequest badName("http://127.0.0.1:9/x");
  badName.requestHeaders.push_back({"Bad Name", "v"});
  std::vector<Case> cases = {
      {URLRequest("/no/such/file"), "ioError", 2032},
      {URLRequest(std::string(ANIMORA_TEST_OUTPUT_DIR)), "ioError", 2032},  // a folder
      {URLRequest("ftp://127.0.0.1/x"), "securityError", 2048},
      {URLRequest("relative/path.png"), "securityError", 2048},
      {badHeader, "ioError", 2032},
      {nulHeader, "ioError", 2032},
      {badName, "ioError", 2032},
  };
  for (auto& c : cases) {
    auto loader = std::make_shared<URLLoader>();
    Record r;
    r.watch(*loader);
    loader->load(c.request);
    EXPECT_TRUE(r.events.empty());
    RunLoop::main().advance(0);
    // The extra turn gives a second report the chance to appear, which the one-element comparison
    // below would catch.
    RunLoop::main().advance(10);
    EXPECT_EQ(r.events, std::vector<std::string>{c.type}) << c.request.url;
    EXPECT_EQ(r.errorId, c.id);
  }
}

TEST_F(URLLoaderLocalTest, CloseAndDestructionSilenceAPendingLoad) {
  auto loader = std::make_shared<URLLoader>();
  Record r;
  r.watch(*loader);
  loader->load(URLRequest("/no/such/file"));
  loader->close();
  RunLoop::main().advance(10);
  EXPECT_TRUE(r.events.empty());

  auto other = std::make_shared<URLLoader>();
  other->load(URLRequest("/no/such/file"));
  // No record is attached here: this half passes by running through without a crash.
  other.reset();
  RunLoop::main().advance(10);  // must not touch the destroyed loader
}

TEST_F(URLLoaderLocalTest, ApplicationFolderUrlsStayInsideTheirFolder) {
  std::string root = std::string(ANIMORA_TEST_OUTPUT_DIR) + "/approot";
  AppDirs::setRoot(root);
  AppDirs::createWritableFolders();
  std::filesystem::create_directories(root + "/app/conf");
  std::ofstream(root + "/app/conf/c.json") << "{}";
  // This file really exists, so the empty results below come from leaving the app folder and not
  // from a missing file.
  std::ofstream(root + "/outside.txt") << "no";
  EXPECT_EQ(URLLoader::localPath("app:/conf/c.json"), root + "/app/conf/c.json");
  EXPECT_EQ(URLLoader::localPath("app:/../outside.txt"), "");
  EXPECT_EQ(URLLoader::localPath("app:/%2e%2e/outside.txt"), "");
  // An empty string means an app: URL that was refused; nullopt means the URL is not a local one
  // at all.
  EXPECT_EQ(URLLoader::localPath("http://h/x"), std::nullopt);

  auto loader = std::make_shared<URLLoader>();
  Record r;
  r.watch(*loader);
  loader->load(URLRequest("app:/../outside.txt"));
  RunLoop::main().advance(0);
  EXPECT_EQ(r.events, std::vector<std::string>{"ioError"});
  // The same loader is used again after its failure, and the record still holds the earlier
  // ioError, so the check looks at the last event.
  loader->load(URLRequest("app:/conf/c.json"));
  RunLoop::main().advance(0);
  EXPECT_EQ(r.events.back(), "complete");
  EXPECT_EQ(loader->data()->toString(), "{}");
}
