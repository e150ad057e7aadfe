// Every road the screens take is served by the host's stand-in, as the real
// services would serve it: each address of the configuration files (after
// the stand-in has pointed them at itself), the store's lists on both of its
// hosts, every address the stand-in's own pages name, the publish page and
// its post, the site's video (played by the video player's own decoder),
// the share API, and the films a user saved, listed on that user's page.
// All over real HTTP to the stand-in on loopback.

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>

#include "app/store/StoreHosts.h"
#include "apps/StandIn.h"
#include "engine/foundation/Json.h"
#include "engine/model/ConfigInfo.h"
#include "shell/account/AccountInput.h"
#include "platform/core/tests/TestWorld.h"
#include "platform/sdk/ServiceSettings.h"
#include "platform/sdk/VideoFile.h"
#include "tools/samplegen/SampleMaterials.h"
#include "tools/server/CommunitySite.h"
#include "tools/server/FilmContainer.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// How the screens use each address of the configuration files: the method,
// what they append to it, and the body of a post.
struct Use {
  std::string method;
  std::string suffix;
  std::string body;
};

class StandInRoadsTest : public platform::test::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    const fs::path conf = fs::path(ANIMORA_APP_DIR) / "conf";
    tarvine::ConfigInfo::instance()->copyJSON(tarvine::Json::decode(readFile(conf / "config.development.json")));
    platform::sdk::ServiceSettings::setShared(platform::sdk::ServiceSettings::fromFile((conf / "services.json").string()));
    standIn = std::make_unique<host::StandIn>(ANIMORA_SAMPLES_DIR);
    standIn->patchConfiguration();
    client = std::make_unique<httplib::Client>("127.0.0.1", standIn->server().port());
  }
  void TearDown() override {
    client.reset();
    standIn.reset();
    platform::sdk::ServiceSettings::setShared({});
    TestWorld::TearDown();
  }

  // The path and query of an address of the stand-in (it must be one).
  std::string target(const std::string& address) const {
    const std::string base = standIn->baseUrl();
    EXPECT_EQ(address.rfind(base, 0), 0u) << address << " is not served by the stand-in";
    std::string rest = address.rfind(base, 0) == 0 ? address.substr(base.size()) : address;
    return rest.empty() ? "/" : rest;
  }
  httplib::Result request(const Use& use, const std::string& path, const httplib::Headers& headers = {}) {
    if (use.method == "POST") return client->Post(path.c_str(), headers, use.body, "application/x-www-form-urlencoded");
    return client->Get(path.c_str(), headers);
  }
  // The answer's status, or 0 when none came.
  int status(const Use& use, const std::string& path, const httplib::Headers& headers = {}) {
    auto r = request(use, path, headers);
    return r ? r->status : 0;
  }

  std::unique_ptr<host::StandIn> standIn;
  std::unique_ptr<httplib::Client> client;
};

TEST_F(StandInRoadsTest, EveryAddressOfTheConfigurationFilesIsServed) {
  const std::string film = std::string(samplegen::FILM_ID);
  const std::map<std::string, Use> uses = {
      {"loadMaterialUrl", {"GET", "/" + samplegen::filmPath(film), ""}},
      {"scriptSaveUrl", {"POST", "", ""}},   // a refusal of an empty film is still its answer
      {"previewSaveUrl", {"POST", "", ""}},
      {"createScriptUrl", {"GET", "", ""}},
      {"communityPublishUrl", {"GET", film, ""}},
      {"communityHomeUrl", {"GET", "", ""}},
      {"communityConcernUrl", {"GET", "", ""}},
      {"communityMyUrl", {"GET", "", ""}},
      {"contentStoreUrl", {"GET", "getList?type=material&start=0&size=3", ""}},
      {"loginUrl", {"POST", "", "loginName=x&password=y&deviceId=d"}},
      {"sinaRedirectUrl", {"GET", "", ""}},
      {"productUrl", {"GET", "", ""}},
      {"uploadUrl", {"POST", "", "token=none"}},  // refused (401), but there
      {"communityBaseUrl", {"GET", "", ""}},
      {"accountServiceUrl", {"GET", "mobile.php?r=user/get-services", ""}},
  };
  auto config = tarvine::ConfigInfo::instance();
  const auto& services = platform::sdk::ServiceSettings::shared();
  const std::map<std::string, std::string> serviceAddresses = {
      {"sinaRedirectUrl", services.sinaRedirectUrl}, {"productUrl", services.productUrl},
      {"uploadUrl", services.uploadUrl},             {"communityBaseUrl", services.communityBaseUrl},
      {"accountServiceUrl", services.accountServiceUrl}};

  const fs::path conf = fs::path(ANIMORA_APP_DIR) / "conf";
  size_t checked = 0;
  for (const char* file : {"config.development.json", "config.testing.json", "services.json"}) {
    const Json json = Json::parse(readFile(conf / file));
    for (const auto& [key, value] : json.items()) {
      if (!value.is_string() || value.get<std::string>().rfind("http", 0) != 0) continue;
      auto use = uses.find(key);
      ASSERT_NE(use, uses.end()) << file << ": " << key << " is an address the test does not know how to use";
      std::string address;
      if (auto s = serviceAddresses.find(key); s != serviceAddresses.end())
        address = s->second;
      else
        address = config->getProperty(key).toString();
      const std::string path = target(address + use->second.suffix);
      const int got = status(use->second, path);
      EXPECT_NE(got, 0) << key << " " << path;
      EXPECT_NE(got, 404) << key << " " << path;
      EXPECT_NE(got, 405) << key << " " << path;
      ++checked;
    }
  }
  EXPECT_GE(checked, 2 * 10 + 5u);
}

TEST_F(StandInRoadsTest, EveryStoreListIsServedOnItsHost) {
  const auto& hosts = kestrova::app::StoreHosts::instance();
  std::vector<std::pair<std::string, std::string>> lists;  // host, path and query
  for (const char* type : {"theme", "material", "prop", "scene", "bgm"})
    lists.emplace_back(hosts.storeHost(), std::string("/storelist/getList?type=") + type + "&start=0&size=6");
  lists.emplace_back(hosts.storeHost(), "/storelist/getThemeContent?id=" + Json::parse(readFile(
      fs::path(ANIMORA_SAMPLES_DIR) / "store" / "list.theme.json"))[0]["id"].get<std::string>());
  for (const char* type : {"featured.action", "featured.camera"})
    lists.emplace_back(hosts.featuredHost(), std::string("/mobile.php?r=store%2Fget&_fmt=json&type=") + type);
  for (const auto& [host, path] : lists) {
    httplib::Client on(host);
    auto r = on.Get(path.c_str());
    ASSERT_TRUE(r) << host << path;
    EXPECT_EQ(r->status, 200) << host << path << " " << r->body;
  }
}

// The addresses a page names: links, pictures and the film cards' data
// attributes (paths on the page's own origin).
std::set<std::string> addressesIn(const std::string& html) {
  std::set<std::string> out;
  static const std::regex named(R"re((?:href|src|data-[a-z-]*url)="(/[^"]*)")re");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), named); it != std::sregex_iterator(); ++it) {
    std::string path = (*it)[1];
    for (size_t at = path.find("&amp;"); at != std::string::npos; at = path.find("&amp;")) path.replace(at, 5, "&");
    out.insert(path);
  }
  return out;
}

TEST_F(StandInRoadsTest, EveryAddressTheSitePagesNameIsServed) {
  // A user who has saved a film, so that "我的作品" names it too.
  const std::string token = standIn->accounts().addUser("13800000077", "七七", "pass77");
  standIn->films().addFilm("900000000000000000077");
  std::string header = R"({"id":"900000000000000000077","token":"","timestamp":0})";
  const std::string container = tools::FilmContainer::write(
      {{"0", header}, {"900000000000000000077", "SCRIPT\n"}}, true);
  auto saved = client->Post(standIn->films().paths().scriptSave.c_str(), {{"X-TOKEN-ID", token}}, container,
                            "application/octet-stream");
  ASSERT_TRUE(saved);
  ASSERT_NE(saved->body.find("\"errId\":0"), std::string::npos) << saved->body;
  const httplib::Headers loggedIn = {{"Cookie", "qor_sso_t=" + token + "; qor_sso_d=%7B%22id%22%3A%2210002%22%7D"}};

  const std::string publish = std::string(tools::CommunitySite::kPublishPath) + "?scriptId=" + samplegen::FILM_ID;
  std::set<std::string> pages = {"/", "/mobile", "/mobile/friends", "/mobile/discover", "/mobile/profile",
                                 "/mobile/sub", "/mobile/comment?id=900000000000000000001", publish};
  std::set<std::string> seen;
  size_t named = 0;
  while (!pages.empty()) {
    const std::string page = *pages.begin();
    pages.erase(pages.begin());
    if (!seen.insert(page).second) continue;
    auto r = client->Get(page.c_str(), loggedIn);
    ASSERT_TRUE(r) << page;
    ASSERT_EQ(r->status, 200) << page;
    for (const std::string& address : addressesIn(r->body)) {
      ++named;
      auto a = client->Get(address.c_str(), loggedIn);
      ASSERT_TRUE(a) << page << " names " << address;
      EXPECT_EQ(a->status, 200) << page << " names " << address;
      if (a->get_header_value("Content-Type").rfind("text/html", 0) == 0) pages.insert(address);
    }
  }
  EXPECT_GE(named, 10u);
}

TEST_F(StandInRoadsTest, TheWorksPageListsTheFilmsTheUserSavedAndNoOneElses) {
  const std::string mine = standIn->accounts().addUser("13800000088", "八八", "pass88");
  const std::string theirs = standIn->accounts().addUser("13800000099", "九九", "pass99");
  auto save = [&](const std::string& id, const std::string& token) {
    standIn->films().addFilm(id);
    const std::string header = R"({"id":")" + id + R"(","token":"","timestamp":0})";
    auto r = client->Post(standIn->films().paths().scriptSave.c_str(), {{"X-TOKEN-ID", token}},
                          tools::FilmContainer::write({{"0", header}, {id, "SCRIPT\n"}}, true),
                          "application/octet-stream");
    ASSERT_TRUE(r);
    ASSERT_NE(r->body.find("\"errId\":0"), std::string::npos) << r->body;
  };
  save("900000000000000000081", mine);
  save("900000000000000000082", theirs);
  save("900000000000000000083", mine);
  save("900000000000000000081", mine);  // saved again: first in the list

  auto page = [&](const std::string& cookie) {
    auto r = client->Get("/mobile/profile", {{"Cookie", cookie}});
    return r ? r->body : std::string();
  };
  const std::string works = page("qor_sso_t=" + mine);
  const size_t first = works.find("data-film-id=\"900000000000000000081\"");
  const size_t second = works.find("data-film-id=\"900000000000000000083\"");
  ASSERT_NE(first, std::string::npos) << works;
  ASSERT_NE(second, std::string::npos) << works;
  EXPECT_LT(first, second);
  EXPECT_EQ(works.find("900000000000000000082"), std::string::npos);
  EXPECT_NE(works.find("data-film-url=\"/film/script/900000000000000000081\""), std::string::npos);
  auto film = client->Get("/film/script/900000000000000000081");
  ASSERT_TRUE(film);
  EXPECT_EQ(film->status, 200);

  EXPECT_NE(page("").find("登录后可以看到你的作品"), std::string::npos);
  // A nickname from the cookie is shown as text, never as markup.
  const std::string stranger = page("qor_sso_t=nobody; qor_sso_d=%7B%22nickname%22%3A%22%3Cb%3E%22%7D");
  EXPECT_NE(stranger.find("&lt;b&gt;，你还没有保存过作品"), std::string::npos) << stranger;
}

TEST_F(StandInRoadsTest, ThePublishPageGivesTheShareIdThatTheShareApiKnows) {
  const std::string id = samplegen::FILM_ID;
  const std::string page = tarvine::ConfigInfo::instance()->communityPublishUrl.value_or("") + id;
  auto shown = client->Get(target(page).c_str());
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->status, 200);
  EXPECT_NE(shown->body.find("StageWebViewBridge"), std::string::npos);
  EXPECT_NE(shown->body.find("id=\"publish\""), std::string::npos);
  EXPECT_NE(shown->body.find("sendToStage(\"published\""), std::string::npos);
  EXPECT_NE(shown->body.find("sendToStage(\"showToastText\""), std::string::npos);

  auto posted = client->Post(tools::CommunitySite::kPublishPath, "scriptId=" + id + "&title=%E6%88%91",
                             "application/x-www-form-urlencoded");
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->status, 200);
  const std::string weiboId = Json::parse(posted->body).value("weiboId", "");
  EXPECT_EQ(weiboId, "w-" + id);

  // The share API answers for that id, with a share record whose addresses answer too.
  auto ready = client->Post(("/index.php?app=api&api_version=Qor&mod=Share&act=videoReady&weibo_id=" + weiboId +
                             "&token=t").c_str(),
                            "", "application/json");
  ASSERT_TRUE(ready);
  EXPECT_EQ(Json::parse(ready->body).value("code", ""), "9");
  auto stored = client->Post(("/index.php?app=api&api_version=Qor&mod=Share&act=isReady&weibo_id=" + weiboId +
                              "&token=t").c_str(),
                             "", "application/json");
  ASSERT_TRUE(stored);
  EXPECT_EQ(Json::parse(stored->body).value("code", ""), "1");  // nothing uploaded yet

  // A page for no film shows no publish button, and its post is refused.
  auto none = client->Get((std::string(tools::CommunitySite::kPublishPath) + "?scriptId=").c_str());
  ASSERT_TRUE(none);
  EXPECT_EQ(none->body.find("id=\"publish\""), std::string::npos);
  auto refused = client->Post(tools::CommunitySite::kPublishPath, "scriptId=..%2Fx", "application/x-www-form-urlencoded");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 400);
}

TEST_F(StandInRoadsTest, TheSitesVideoPlaysInTheVideoPlayersDecoder) {
  auto page = client->Get("/mobile");
  ASSERT_TRUE(page);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(page->body, m, std::regex(R"re(data-video-url="(/[^"]+)")re")));
  auto video = platform::sdk::VideoFile::open(standIn->baseUrl() + m[1].str());
  ASSERT_TRUE(video) << m[1].str();
  EXPECT_EQ(video->width(), 640);
  EXPECT_EQ(video->height(), 360);
  EXPECT_GT(video->duration(), 3.5);
  ASSERT_TRUE(video->sound());
  EXPECT_FALSE(video->sound()->empty());
  platform::sdk::VideoPicture picture;
  EXPECT_TRUE(video->nextPicture(picture));
  video->seek(2.0);  // the server answers ranges, so the player can seek
  ASSERT_TRUE(video->nextPicture(picture));
  EXPECT_GE(picture.time, 1.0);
}

// The stand-in's own user logs in through the login form: its number and
// password are made of what the form lets a person type, and the account
// service knows them (the login journey signs in with them).
TEST_F(StandInRoadsTest, ItsUserLogsInWithWhatTheFormTakes) {
  using kestrova::shell::AccountInput;
  EXPECT_TRUE(AccountInput::acceptsReplacement(host::StandIn::WECHAT_USER_MOBILE));
  EXPECT_TRUE(AccountInput::acceptsReplacement(host::StandIn::WECHAT_USER_PASSWORD));
  const auto users = standIn->accounts().users();
  EXPECT_TRUE(std::any_of(users.begin(), users.end(), [](const tools::AccountService::User& u) {
    return u.mobile == host::StandIn::WECHAT_USER_MOBILE && u.password == host::StandIn::WECHAT_USER_PASSWORD;
  }));
}

}  // namespace
