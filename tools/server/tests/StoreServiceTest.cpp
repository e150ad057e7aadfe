// The store of the stand-in over real HTTP: pages of every list, the theme
// list's blocks, theme contents, the featured lists under the other host
// name, URL-decoded queries, full thumbnail addresses and refusals.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/RunLoop.h"
#include "platform/runtime/HTTPStatusEvent.h"
#include "platform/runtime/URLLoader.h"
#include "tools/server/LoopbackServer.h"
#include "tools/server/StoreService.h"

using Json = nlohmann::json;
using platform::RunLoop;
using tools::LoopbackServer;
using tools::StoreService;
namespace fs = std::filesystem;

namespace {

// What one request came to, filled in by the listeners of get() and read by the tests. The status
// stays 0 when no status event arrives, and the body stays JSON null until an ending event sets
// it.
struct Answer {
  int status = 0;
  Json body;
  bool done = false;
};

// A small catalog: n records of a type, ids "<type>-<i>".
Json records(const std::string& type, int n, bool thumbs = true) {
  // An explicit array, because a default Json is null: with n = 0 the file then holds "[]" and not
  // "null".
  Json out = Json::array();
  // Ids count from 0, so a record's number is also its offset in the catalog: a page with start=32
  // has to begin with "material-32".
  for (int i = 0; i < n; ++i)
    out.push_back({{"id", type + "-" + std::to_string(i)},
                   {"title", "标题 " + std::to_string(i)},
                   {"thumb", thumbs ? "/material/" + type + std::to_string(i) + ".png" : ""},
                   {"price", 0}});
  return out;
}

class StoreServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunLoop::main().useManualClock();
    // A folder of each test's own: tests run in parallel processes.
    dir = fs::path(ANIMORA_TEST_OUTPUT_DIR) / "store-catalog" /
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(dir);
    write("list.material.json", records("material", 70));
    write("list.prop.json", records("prop", 5));
    write("list.scene.json", records("scene", 0));
    // The only list written without thumbnails; the thumbnail test uses it for the empty case.
    write("list.bgm.json", records("bgm", 210, false));
    write("list.theme.json", records("theme", 10));
    // In these nested braces a list made up only of string-and-value pairs becomes an object, and
    // any other list an array. The additional brace level after "data" below is what makes it an
    // array holding one object.
    write("theme-contents.json",
          {{"theme-1", {{"title", "一"}, {"scenes", records("scene", 2)}, {"materials", Json::array()}}}});
    write("featured.action.json",
          {{"data", {{{"title", "常用"}, {"coms", {{{"id", "a1"}, {"title", "走"}}}}}}}});
    write("featured.camera.json",
          {{"data", {{{"title", "镜头"}, {"coms", {{{"id", "c1"}, {"thumb", "/material/c1.png"}}}}}}}});
    // Built only after the files are written, since the constructor throws when the catalog is
    // missing.
    service = std::make_unique<StoreService>(server, dir.string());
    server.start();
  }
  void TearDown() override {
    server.stop();
    // The main loop is shared by the whole process, so the manual clock set in SetUp must not
    // outlive the test.
    RunLoop::main().reset();
  }
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // service is built.
  void write(const std::string& name, const Json& json) { std::ofstream(dir / name) << json.dump(); }

  // Makes an asynchronous load look synchronous: it runs the main loop until one of the two ending
  // events sets done. The local loader pointer keeps the loader alive through that wait, while the
  // listeners share ownership of the answer.
  std::shared_ptr<Answer> get(const std::string& url) {
    auto answer = std::make_shared<Answer>();
    auto loader = std::make_shared<platform::URLLoader>();
    loader->on("httpResponseStatus", [answer](platform::Event& e) {
      answer->status = static_cast<platform::HTTPStatusEvent&>(e).status();
    });
    // The listeners belong to the loader, so a strong pointer captured in them would form a cycle
    // and the loader would never be freed.
    std::weak_ptr<platform::URLLoader> weak = loader;
    loader->on("complete", [answer, weak](platform::Event&) {
      auto l = weak.lock();
      answer->body = Json::parse(l && l->data() ? l->data()->toString() : "null");
      answer->done = true;
    });
    loader->on("ioError", [answer, weak](platform::Event&) {
      auto l = weak.lock();
      // Parsed without exceptions, as a failed load may leave a body that is cut short or not
      // JSON; such a body becomes a discarded value, which is not an object.
      if (l && l->data()) answer->body = Json::parse(l->data()->toString(), nullptr, false);
      answer->done = true;
    });
    loader->load(platform::URLRequest(url));
    RunLoop::main().runUntil([answer] { return answer->done; });
    return answer;
  }
  // The host is put straight after the scheme, so storeHost() has to include the port.
  std::string store(const std::string& pathAndQuery) { return "http://" + service->storeHost() + pathAndQuery; }

  fs::path dir;
  LoopbackServer server;
  std::unique_ptr<StoreService> service;
};

// The count is that of the page, not of the catalog: of 70 materials, start=64 leaves 70 - 64 = 6.
// A start equal to the catalog's size is still a valid request and gives an empty page with status
// 200.
TEST_F(StoreServiceTest, ListsComeInPagesUntilTheCatalogEnds) {
  struct Case {
    const char* query;
    size_t count;
    const char* firstId;
  } cases[] = {
      {"type=material&start=0&size=32", 32, "material-0"},
      {"type=material&start=32&size=32", 32, "material-32"},
      {"type=material&start=64&size=32", 6, "material-64"},
      {"type=material&start=70&size=32", 0, nullptr},
      {"type=prop&start=0&size=32", 5, "prop-0"},
      {"type=scene&start=0&size=30", 0, nullptr},
      {"type=bgm&start=200&size=100", 10, "bgm-200"},
  };
  for (const auto& c : cases) {
    auto a = get(store(std::string("/storelist/getList?") + c.query));
    ASSERT_EQ(a->status, 200) << c.query;
    EXPECT_EQ(a->body["count"], c.count) << c.query;
    ASSERT_EQ(a->body["list"].size(), c.count) << c.query;
    // A null firstId marks an empty page, which has no first record to compare.
    if (c.firstId) {
      EXPECT_EQ(a->body["list"][0]["id"], c.firstId) << c.query;
    }
  }
  EXPECT_EQ(service->catalogSize("material"), 70u);
}

TEST_F(StoreServiceTest, ThumbnailsAreFullAddressesOfTheServerAndEmptyOnesStayEmpty) {
  auto a = get(store("/storelist/getList?type=material&start=1&size=1"));
  EXPECT_EQ(a->body["list"][0]["thumb"], server.baseUrl() + "/material/material1.png");
  auto music = get(store("/storelist/getList?type=bgm&start=0&size=1"));
  EXPECT_EQ(music->body["list"][0]["thumb"], "");
}

// Ten themes split as 0 to 2 in block1, 3 to 5 in block2 and 6 to 9 in more_block. The count
// covers more_block alone, hence 4 and not 10.
TEST_F(StoreServiceTest, TheThemeListHasTwoFeaturedBlocksAndPagesTheRest) {
  auto a = get(store("/storelist/getList?type=theme&start=0&size=30"));
  ASSERT_EQ(a->status, 200);
  const Json& list = a->body["list"];
  ASSERT_EQ(list["block1"]["list"].size(), 3u);
  EXPECT_EQ(list["block1"]["list"][0]["id"], "theme-0");
  ASSERT_EQ(list["block2"]["list"].size(), 3u);
  EXPECT_EQ(list["block2"]["list"][0]["id"], "theme-3");
  ASSERT_EQ(list["more_block"]["list"].size(), 4u);
  EXPECT_EQ(list["more_block"]["list"][0]["id"], "theme-6");
  EXPECT_EQ(a->body["count"], 4);
}

TEST_F(StoreServiceTest, ThemeContentsAnswerByIdWithEncodedQueries) {
  // "%2D" is a hyphen, so the id matches "theme-1" only once decoded. The catalog's plain arrays
  // come back wrapped in "contents".
  auto a = get(store("/storelist/getThemeContent?id=theme%2D1"));
  ASSERT_EQ(a->status, 200);
  EXPECT_EQ(a->body["theme"]["scenes"]["contents"].size(), 2u);
  EXPECT_EQ(a->body["theme"]["materials"]["contents"].size(), 0u);
  EXPECT_EQ(a->body["theme"]["title"], "一");
}

TEST_F(StoreServiceTest, FeaturedListsAnswerUnderTheOtherHostName) {
  EXPECT_NE(service->featuredHost(), service->storeHost());
  std::string base = "http://" + service->featuredHost() + "/mobile.php?r=store%2Fget&_fmt=json&type=";
  auto actions = get(base + "featured.action");
  ASSERT_EQ(actions->status, 200);
  EXPECT_EQ(actions->body["data"][0]["coms"][0]["id"], "a1");
  auto camera = get(base + "featured.camera");
  ASSERT_EQ(camera->status, 200);
  // Thumbnails here are completed with the other host's address, not with baseUrl() as in the
  // store's own lists.
  EXPECT_EQ(camera->body["data"][0]["coms"][0]["thumb"], server.otherHostUrl() + "/material/c1.png");
}

// Covers an unknown type, a negative or non-numeric start, sizes of 0 and 501, missing paging
// values, an id that decodes to "../etc", and a page query where either type or r is wrong. Each
// must give 400 with a JSON object holding errId, not an empty list.
TEST_F(StoreServiceTest, RequestsTheStoreCannotAnswerAreRefusedWithAnError) {
  for (const char* q : {"/storelist/getList?type=film&start=0&size=3", "/storelist/getList?type=prop&start=-1&size=3",
                        "/storelist/getList?type=prop&start=x&size=3", "/storelist/getList?type=prop&start=0&size=0",
                        "/storelist/getList?type=prop&start=0&size=501", "/storelist/getList?type=prop",
                        "/storelist/getThemeContent?id=..%2Fetc", "/mobile.php?r=store%2Fget&_fmt=json&type=x",
                        "/mobile.php?r=other&_fmt=json&type=featured.action"}) {
    auto a = get(store(q));
    EXPECT_EQ(a->status, 400) << q;
    EXPECT_TRUE(a->body.is_object() && a->body.contains("errId")) << q;
  }
}

// Needs no fixture and no running server, because the failure comes from the constructor and not
// from a later request.
TEST(StoreServiceCatalogTest, AMissingCatalogFailsClearly) {
  LoopbackServer server;
  EXPECT_THROW(StoreService(server, "/nonexistent-store"), std::runtime_error);
}

}  // namespace
