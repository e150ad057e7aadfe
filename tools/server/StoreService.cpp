/*
 * Answers store requests from catalog files that are read once, at construction, into a state the
 * routes share and only read. A request passes from its route to one answer function, which checks
 * the query fields, cuts out the records asked for, rewrites their thumbnails for the host the
 * client used and wraps the result as JSON. Bad queries leave early through the refusal helper,
 * while broken catalog files throw before any route is installed.
 */
#include "tools/server/StoreService.h"

#include "tools/server/FormText.h"

#include <charconv>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace tools {

using Json = nlohmann::ordered_json;

// Filled by the constructor alone; the routes hold it through a pointer to const, so requests
// cannot change it.
struct StoreService::State {
  std::map<std::string, Json> lists;  // type -> array of records
  Json themeContents;                 // theme id -> {"scenes", "materials"}
  Json featuredAction, featuredCamera;
};

namespace {

// Both failures, a file that does not open and text that does not parse, become a
// std::runtime_error naming the path, so a caller has one type to catch.
Json readJson(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("store catalog missing: " + path);
  std::stringstream text;
  text << in.rdbuf();
  try {
    return Json::parse(text.str());
  } catch (const std::exception& e) {
    throw std::runtime_error("store catalog unreadable: " + path + ": " + e.what());
  }
}

// The number must use up the whole text: "12" passes, while "", "12x", "+3" and values too large
// for a long fail. "-3" passes too, so callers check the sign themselves.
bool wholeNumber(const std::string& text, long& value) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

LoopbackServer::Reply reply(int status, const Json& body) {
  return LoopbackServer::Reply{status, "application/json", body.dump(), {}};
}

LoopbackServer::Reply refusal(int errId, const std::string& message) {
  return reply(400, Json{{"errId", errId}, {"errMsg", message}});
}

// A copy of the records with thumbnails on this server given in full.
Json withAddresses(const Json& records, const std::string& origin) {
  Json out = Json::array();
  // Each record is taken by value, so the rewritten thumb never reaches the shared catalog.
  for (Json record : records) {
    if (record.is_object() && record.contains("thumb") && record["thumb"].is_string()) {
      std::string thumb = record["thumb"].get<std::string>();
      if (!thumb.empty() && thumb[0] == '/') record["thumb"] = origin + thumb;
    }
    out.push_back(std::move(record));
  }
  return out;
}

// Stops at the end of the records: start 5 and size 3 on 7 records give records 5 and 6, and a
// start past the end gives an empty array, not an error.
Json slice(const Json& records, long start, long size) {
  Json out = Json::array();
  for (long i = start; i < start + size && i < static_cast<long>(records.size()); ++i) out.push_back(records[i]);
  return out;
}

// Uses the host name the client itself asked for, so thumbnails stay on that host whichever of the
// server's names was used.
std::string originOf(const LoopbackServer::Request& req) {
  std::string host = req.header("Host");
  return "http://" + (host.empty() ? std::string("127.0.0.1") : host);
}

LoopbackServer::Reply answerList(const StoreService::State& state, const LoopbackServer::Request& req) {
  auto q = formFields(req.query, RepeatedField::KeepLast);
  auto list = state.lists.find(q["type"]);
  if (list == state.lists.end()) return refusal(1, "unknown list type");
  long start = 0, size = 0;
  if (!wholeNumber(q["start"], start) || start < 0) return refusal(2, "start is not a whole number");
  if (!wholeNumber(q["size"], size) || size <= 0 || size > StoreService::kMaxSize)
    return refusal(3, "size is out of range");
  const std::string origin = originOf(req);
  const Json& records = list->second;
  if (list->first != "theme") {
    Json page = withAddresses(slice(records, start, size), origin);
    // Counted before the page is moved into the reply, since a moved-from array no longer tells
    // its size.
    size_t count = page.size();
    return reply(200, Json{{"list", std::move(page)}, {"count", count}, {"total", records.size()}});
  }
  const long featured = StoreService::kFeaturedThemes;
  Json more = Json::array();
  // The pageable rest begins after both featured blocks: with 3 themes in each, 10 themes leave
  // records 6 to 9, so "total" is 4 and start 0 means record 6.
  for (long i = 2 * featured; i < static_cast<long>(records.size()); ++i) more.push_back(records[i]);
  Json page = withAddresses(slice(more, start, size), origin);
  size_t count = page.size();
  // Both featured blocks go out with every page, whatever the start; "count" and "total" speak of
  // the "more" block only.
  Json blocks{{"block1", {{"list", withAddresses(slice(records, 0, featured), origin)}}},
              {"block2", {{"list", withAddresses(slice(records, featured, featured), origin)}}},
              {"more_block", {{"list", std::move(page)}}}};
  return reply(200, Json{{"list", std::move(blocks)}, {"count", count}, {"total", more.size()}});
}

LoopbackServer::Reply answerThemeContent(const StoreService::State& state, const LoopbackServer::Request& req) {
  auto q = formFields(req.query, RepeatedField::KeepLast);
  const std::string id = q["id"];
  // This check has to come first, because operator[] on a const JSON object must not be given a
  // missing key.
  if (!state.themeContents.contains(id)) return refusal(4, "unknown theme");
  const Json& content = state.themeContents[id];
  const std::string origin = originOf(req);
  // A missing title becomes an empty string, but at() throws when the scenes or materials are
  // absent.
  Json theme{{"id", id},
             {"title", content.value("title", "")},
             {"scenes", {{"contents", withAddresses(content.at("scenes"), origin)}}},
             {"materials", {{"contents", withAddresses(content.at("materials"), origin)}}}};
  return reply(200, Json{{"theme", std::move(theme)}});
}

LoopbackServer::Reply answerFeatured(const StoreService::State& state, const LoopbackServer::Request& req) {
  auto q = formFields(req.query, RepeatedField::KeepLast);
  if (q["r"] != "store/get" || q["_fmt"] != "json") return refusal(5, "unknown request");
  // Stays null unless the type names one of the two lists, which is how an unknown type is noticed
  // below.
  const Json* list = nullptr;
  if (q["type"] == "featured.action") list = &state.featuredAction;
  if (q["type"] == "featured.camera") list = &state.featuredCamera;
  if (!list) return refusal(1, "unknown list type");
  const std::string origin = originOf(req);
  Json data = Json::array();
  // The group is a copy that keeps its other fields; only the thumbnails in its "coms" are
  // rewritten.
  for (Json group : list->at("data")) {
    if (group.contains("coms")) group["coms"] = withAddresses(group["coms"], origin);
    data.push_back(std::move(group));
  }
  return reply(200, Json{{"data", std::move(data)}});
}

}  // namespace

// All files are read before the first route is added, so a constructor that throws leaves the
// server without store routes.
StoreService::StoreService(LoopbackServer& server, const std::string& storeDir)
    : state_(std::make_shared<State>()), server_(server) {
  for (const char* type : {"theme", "material", "prop", "scene", "bgm"}) {
    Json records = readJson(storeDir + "/list." + type + ".json");
    if (!records.is_array()) throw std::runtime_error(std::string("store catalog is no list: ") + type);
    state_->lists[type] = std::move(records);
  }
  state_->themeContents = readJson(storeDir + "/theme-contents.json");
  state_->featuredAction = readJson(storeDir + "/featured.action.json");
  state_->featuredCamera = readJson(storeDir + "/featured.camera.json");
  // The handlers capture this pointer and not the service itself, so they keep the catalog alive
  // even if the service is destroyed before the server.
  std::shared_ptr<const State> state = state_;
  server.route("GET", LIST_PATH, [state](const LoopbackServer::Request& r) { return answerList(*state, r); });
  server.route("GET", THEME_CONTENT_PATH,
               [state](const LoopbackServer::Request& r) { return answerThemeContent(*state, r); });
  // The featured lists share their page with the account service: its forms
  // are posts, its agreement page a GET of its own route (more specific).
  server.route("GET", FEATURED_PATH, [state](const LoopbackServer::Request& r) { return answerFeatured(*state, r); });
}

StoreService::~StoreService() = default;

std::string StoreService::storeHost() const {
  return server_.baseUrl().substr(std::string("http://").size());
}

std::string StoreService::featuredHost() const {
  return server_.otherHostUrl().substr(std::string("http://").size());
}

size_t StoreService::catalogSize(const std::string& type) const {
  // An unknown type counts as 0 records and is not added to the map, as operator[] would do.
  auto it = state_->lists.find(type);
  return it == state_->lists.end() ? 0 : it->second.size();
}

}  // namespace tools
