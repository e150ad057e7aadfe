// The stand-in's one route table: the most specific route answers, a method
// that does not fit it is refused with 405 rather than handed to a
// catch-all, and the services that share a page (the account service's
// forms and the store's featured lists on "/mobile.php") each get their own
// requests, over real HTTP.

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>

#include "tools/server/AccountService.h"
#include "tools/server/LoopbackServer.h"
#include "tools/server/RouteTable.h"
#include "tools/server/StoreService.h"

using tools::LoopbackServer;
using tools::RouteTable;
using Spec = LoopbackServer::RouteSpec;

namespace {

LoopbackServer::Handler says(const std::string& text) {
  return [text](const LoopbackServer::Request&) { return LoopbackServer::Reply{200, "text/plain", text, {}}; };
}

// Which route answers: its text, "405 <allowed>" or "404".
std::string answerOf(const RouteTable& table, const std::string& method, const std::string& target) {
  const size_t q = target.find('?');
  const std::string path = target.substr(0, q);
  const std::string query = q == std::string::npos ? "" : target.substr(q + 1);
  RouteTable::Lookup found = table.find(method, path, query);
  if (found.outcome == RouteTable::Outcome::NotFound) return "404";
  if (found.outcome == RouteTable::Outcome::MethodNotAllowed) {
    std::string out = "405";
    for (const auto& m : found.allowed) out += " " + m;
    return out;
  }
  return found.handler(LoopbackServer::Request{method, path, query, {}, {}, {}}).body;
}

TEST(RouteTableTest, TheMostSpecificRouteAnswersWhateverTheOrderTheyWereAddedIn) {
  // Catch-alls first, so that registration order would pick them.
  RouteTable table;
  table.add(Spec{"", "/", true, {}}, says("root"));
  table.add(Spec{"GET", "/material/", true, {}}, says("files"));
  table.add(Spec{"", "/mobile.php", false, {}}, says("any page"));
  table.add(Spec{"POST", "/mobile.php", false, {}}, says("forms"));
  table.add(Spec{"GET", "/mobile.php", false, {{"r", "store/get"}}}, says("featured"));
  table.add(Spec{"GET", "/material/90/", true, {}}, says("films"));
  table.add(Spec{"GET", "/material/90/0000/c.z", false, {}}, says("one film"));
  table.add(Spec{"GET", "/material/90/0000/c.z", false, {}}, says("a later twin"));
  table.add(Spec{"PUT", "/only-put", false, {}}, says("put"));

  struct Case {
    const char* method;
    const char* target;
    const char* answer;
  };
  const Case cases[] = {
      {"GET", "/mobile.php?r=store%2Fget&type=featured.action", "featured"},  // query values are decoded
      {"GET", "/mobile.php?r=user/do-login", "any page"},
      {"POST", "/mobile.php?r=user/do-login", "forms"},  // a named method before "any"
      {"POST", "/mobile.php?r=store/get", "405 GET HEAD"},  // never handed to the page's catch-all
      {"GET", "/material/90/0000/c.z", "one film"},      // exact before prefixes; the first of twins
      {"HEAD", "/material/90/0000/c.z", "one film"},     // GET answers HEAD
      {"GET", "/material/90/0001/c.z", "films"},         // the longer prefix
      {"GET", "/material/20/0000/c.z", "files"},
      {"POST", "/material/90/0000/c.z", "405 GET HEAD"},  // not the root's catch-all
      {"POST", "/material/20/x", "405 GET HEAD"},
      {"DELETE", "/elsewhere", "root"},
      {"GET", "/only-put", "405 PUT"},
  };
  for (const Case& c : cases) EXPECT_EQ(answerOf(table, c.method, c.target), c.answer) << c.method << " " << c.target;

  RouteTable empty;
  EXPECT_EQ(answerOf(empty, "GET", "/"), "404");
  RouteTable exact;
  exact.add(Spec{"GET", "/a", false, {}}, says("a"));
  EXPECT_EQ(answerOf(exact, "GET", "/a/b"), "404");  // an exact path is no prefix
  EXPECT_EQ(answerOf(exact, "GET", "/a?x=1"), "a");   // and takes any query
}

std::string catalog(const std::string& type) {
  return R"([{"id":")" + type + R"(-1","title":"一","thumb":""}])";
}

class SharedPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(ANIMORA_TEST_OUTPUT_DIR) / "shared-page";
    std::filesystem::create_directories(dir_);
    for (const char* type : {"theme", "material", "prop", "scene", "bgm"})
      std::ofstream(dir_ / (std::string("list.") + type + ".json")) << catalog(type);
    std::ofstream(dir_ / "theme-contents.json") << "{}";
    std::ofstream(dir_ / "featured.action.json") << R"({"data":[{"title":"常用","coms":[{"id":"a1"}]}]})";
    std::ofstream(dir_ / "featured.camera.json") << R"({"data":[{"title":"镜头","coms":[{"id":"c1"}]}]})";
  }
  std::filesystem::path dir_;
  LoopbackServer server_;
};

// The account service is installed before the store, as the host does: its
// routes on the page must not take the store's lists.
TEST_F(SharedPageTest, TheActionAndCameraListsAndTheAccountFormsShareTheirPage) {
  tools::AccountService accounts(server_);
  tools::StoreService store(server_, dir_.string());
  accounts.addUser("13800000009", "阿九", "secret9");
  server_.start();
  httplib::Client client("127.0.0.1", server_.port());

  for (const char* type : {"featured.action", "featured.camera"}) {
    auto r = client.Get((std::string("/mobile.php?r=store%2Fget&_fmt=json&type=") + type).c_str());
    ASSERT_TRUE(r) << type;
    EXPECT_EQ(r->status, 200) << type;
    EXPECT_NE(r->body.find("\"coms\""), std::string::npos) << r->body;
  }
  auto agreement = client.Get("/mobile.php?r=user/get-services");
  ASSERT_TRUE(agreement);
  EXPECT_EQ(agreement->status, 200);
  EXPECT_NE(agreement->body.find(tools::AccountService::kAgreementTitle), std::string::npos);

  auto login = client.Post("/mobile.php?r=user/do-login", "loginName=13800000009&password=secret9&deviceId=d1",
                           "application/x-www-form-urlencoded");
  ASSERT_TRUE(login);
  EXPECT_EQ(login->status, 200);
  EXPECT_NE(login->body.find("tokenId"), std::string::npos) << login->body;

  auto put = client.Put("/mobile.php?r=user/do-login", "", "text/plain");
  ASSERT_TRUE(put);
  EXPECT_EQ(put->status, 405);
  EXPECT_EQ(put->get_header_value("Allow"), "GET, HEAD, POST");
  server_.stop();
}

}  // namespace
