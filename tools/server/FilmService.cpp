/*
 * Plays a film service over HTTP: it numbers new films, takes in their preview pictures and
 * screenplays, and serves both back at the addresses clients look up. Each request locks the
 * shared State, passes the token check, runs create, preview or save, and goes through kept, which
 * can write accepted requests to a folder. keepIn replays such a folder to rebuild the state. A
 * film must be created or added before its preview or screenplay is accepted. The handlers share
 * ownership of the State, so it outlives the service object.
 */
#include "tools/server/FilmService.h"

#include "tools/server/FormText.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>

#include "tools/server/FilmContainer.h"

namespace fs = std::filesystem;

namespace tools {

namespace {

LoopbackServer::Reply json(const std::string& body) {
  return LoopbackServer::Reply{200, "application/json", body, {}};
}

// Refusals travel with HTTP status 200 too, so a client has to look at errId.
LoopbackServer::Reply refusal(int errId, const std::string& message) {
  return json("{\"errId\":" + std::to_string(errId) + ",\"errMsg\":" + jsonText(message) + "}");
}

// The value of "id" in a flat JSON object written by the client, or "".
std::string headerId(const std::string& text) {
  // The quotes are part of the search, so a key such as "scriptId" does not match. For {"id":
  // "901"} the result is 901, while an unquoted number gives "".
  size_t key = text.find("\"id\"");
  if (key == std::string::npos) return {};
  size_t colon = text.find(':', key + 4);
  if (colon == std::string::npos) return {};
  size_t open = text.find_first_not_of(" \t", colon + 1);
  if (open == std::string::npos || text[open] != '"') return {};
  size_t close = text.find('"', open + 1);
  if (close == std::string::npos) return {};
  return text.substr(open + 1, close - open - 1);
}

bool isFilmId(const std::string& id) {
  if (id.size() != 21 || !FilmContainer::isScriptId(id)) return false;
  return std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The values index kKindNames, so both must keep the same order. The names are also the extensions
// of kept entries, and replay recognises entries by them.
enum class Kind { Create, Preview, Save };
const char* const kKindNames[] = {"create", "preview", "save"};

// accepted tells kept whether the request changed the state and belongs in the folder.
struct Outcome {
  bool accepted;
  LoopbackServer::Reply reply;
};

}  // namespace

// serve calls shared_from_this, so a State has to be owned by a shared_ptr, as the constructor
// arranges.
struct FilmService::State : std::enable_shared_from_this<State> {
  // Not recursive: the methods below expect their caller to hold it, and only the handler
  // installed by serve takes it itself.
  std::mutex mutex;
  std::string keep;  // the keeping folder; "" to keep nothing
  // Number of the next entry in the keeping folder.
  int keptCount = 0;
  // While empty, every non-empty token is accepted.
  std::string token;
  long long nextNumber = 1000;
  long long clock = 1466000000000;  // milliseconds, one second on per reply
  // Ids that preview and save accept, from create and addFilm; numbered holds only those from
  // create.
  std::set<std::string> films;
  std::vector<std::string> numbered;
  // Requests are recorded even when refused, so the tests can see what a client sent.
  std::vector<Received> previews;
  std::vector<Received> screenplays;
  std::map<std::string, std::string> downloads;
  std::vector<std::pair<std::string, std::string>> saves;  // film, token, in the order saved
  std::set<std::string> thumbs;                            // films with a preview picture
  std::map<std::string, LoopbackServer::Reply> served;  // by path

  // Answers GETs of path with the body from now on (the latest body wins).
  // Called with the mutex held.
  void serve(LoopbackServer& server, const std::string& path, const std::string& type,
             const std::string& body) {
    // A path gets its route only once; later calls just replace the stored reply, which the
    // handler looks up on each request.
    bool fresh = !served.count(path);
    served[path] = LoopbackServer::Reply{200, type, body, {}};
    if (!fresh) return;
    // Like every route of the service, it holds the state: the server's
    // routes keep it as long as they are served.
    server.route("GET", path, [state = shared_from_this(), path](const LoopbackServer::Request&) {
      std::lock_guard<std::mutex> lock(state->mutex);
      return state->served[path];
    });
  }

  std::string timestamp() {
    clock += 1000;
    return std::to_string(clock);
  }
  // Empty when the token is acceptable, else the refusal text.
  std::string checkToken(const LoopbackServer::Request& req) const {
    std::string given = req.header(TOKEN_HEADER);
    if (given.empty()) return "missing X-TOKEN-ID";
    if (!token.empty() && given != token) return "X-TOKEN-ID not accepted";
    return {};
  }
  // Lists the films whose latest save carries this token, newest first. With saves (A, t1), (B,
  // t1), (A, t2), token t1 gets B alone and t2 gets A.
  std::vector<Work> works(const std::string& token, const Paths& p) {
    std::vector<Work> out;
    std::set<std::string> seen;
    for (auto it = saves.rbegin(); it != saves.rend(); ++it) {
      // The insert has to run before the token comparison: it marks a film as seen even when its
      // latest save has another token, which hides the older saves.
      if (!seen.insert(it->first).second || it->second != token) continue;
      out.push_back({it->first, p.films + it->first, thumbs.count(it->first) ? p.thumbs + it->first : ""});
    }
    return out;
  }
  // Moves the clock on by a second, so successive accepted replies carry rising timestamps.
  std::string answer(const std::string& id, const std::string& url) {
    return "{\"errId\":0,\"result\":{\"scriptId\":" + jsonText(id) + ",\"scriptUrl\":" + jsonText(url) +
           "},\"timestamp\":" + timestamp() + "}";
  }

  // The requests, once their token is accepted (called with the mutex held).
  Outcome create(LoopbackServer& server, const Paths& p) {
    char digits[32];
    // "9" and 20 padded digits make the 21 that isFilmId wants: number 1000 becomes
    // "900000000000000001000".
    std::snprintf(digits, sizeof digits, "9%020lld", nextNumber++);
    std::string id = digits;
    films.insert(id);
    numbered.push_back(id);
    return {true, json(answer(id, server.baseUrl() + p.films + id))};
  }

  Outcome preview(LoopbackServer& server, const Paths& p, Received got) {
    std::vector<FilmContainer::Item> items;
    try {
      items = FilmContainer::read(got.body, true);
    } catch (const std::exception& e) {
      previews.push_back(got);
      return {false, refusal(2, std::string("preview container unreadable: ") + e.what())};
    }
    // The size is tested first, as the other conditions index both items. The header's id must
    // equal the image item's id, which ties the picture to its film.
    if (items.size() != 2 || items[0].id != "0" || headerId(items[0].content) != items[1].id ||
        items[1].content.empty()) {
      previews.push_back(got);
      return {false, refusal(2, "a preview is a header item and the image item of its film")};
    }
    got.id = items[1].id;
    previews.push_back(got);
    if (!films.count(got.id)) return {false, refusal(3, "unknown film " + got.id)};
    const std::string& picture = items[1].content;
    // Told apart by the first four bytes; anything that does not start like a PNG is served as
    // JPEG.
    const bool png = picture.rfind("\x89PNG", 0) == 0;
    serve(server, p.thumbs + got.id, png ? "image/png" : "image/jpeg", picture);
    thumbs.insert(got.id);
    return {true, json(answer(got.id, server.baseUrl() + p.films + got.id))};
  }

  Outcome save(LoopbackServer& server, const Paths& p, Received got) {
    std::vector<FilmContainer::Item> items;
    std::string download;
    try {
      // The body is read once for checking and once more for conversion. Both can throw, and both
      // run before any film data changes.
      items = FilmContainer::read(got.body, true);
      download = FilmContainer::downloadForm(got.body);
    } catch (const std::exception& e) {
      screenplays.push_back(got);
      return {false, refusal(2, std::string("screenplay container unreadable: ") + e.what())};
    }
    std::string header, script;
    // The first script item and the first item "0" that yields an id count; later ones do not
    // replace them.
    for (const auto& item : items) {
      if (item.id == "0" && header.empty()) header = headerId(item.content);
      if (FilmContainer::isScriptId(item.id) && script.empty()) script = item.id;
    }
    got.id = script;
    screenplays.push_back(got);
    if (script.empty() || items.empty() || items[0].id != "0" || header != script)
      return {false, refusal(2, "a screenplay is a header item, then the script item named by the same film id")};
    // Saving does not create films: the id must already be known, and DEFAULT_ID is refused even
    // if it was added.
    if (!isFilmId(script) || script == DEFAULT_ID || !films.count(script))
      return {false, refusal(3, "unknown film " + script)};
    downloads[script] = download;
    // Appended on every save, not replaced, because works needs the order and the last token of
    // each film.
    saves.emplace_back(script, got.token);
    // Serve the film and its voice-overs where the clients look for them.
    serve(server, p.films + script, "application/octet-stream", download);
    // Every non-empty item whose id starts with "A0" gets an address of its own below the film's
    // material folder, with its inflated content as the body.
    for (const auto& item : items)
      if (item.id.rfind("A0", 0) == 0 && !item.content.empty())
        serve(server, p.material + materialFolder(script) + "10/0600/" + item.id + ".mp3", "audio/mpeg",
              item.content);
    return {true, json(answer(script, server.baseUrl() + p.films + script))};
  }

  // An accepted request is written to the keeping folder (when there is
  // one) as the next entry: its kind, its token and its body.
  LoopbackServer::Reply kept(Kind kind, const std::string& token, const std::string& body, Outcome outcome) {
    if (!outcome.accepted || keep.empty()) return outcome.reply;
    char name[32];
    // Padding to eight digits makes the order of names the order of requests, as in
    // "00000000.create" and "00000001.preview".
    std::snprintf(name, sizeof name, "%08d.%s", keptCount++, kKindNames[static_cast<int>(kind)]);
    std::ofstream entry(fs::path(keep) / name, std::ios::binary);
    // The token takes the first line and the body follows byte for byte, the layout replay reads
    // back.
    entry << token << '\n' << body;
    return outcome.reply;
  }

  // Runs the folder's entries again in their order, then keeps every
  // accepted request there. What the entries were is not counted as received.
  void replay(LoopbackServer& server, const Paths& p, const std::string& folder) {
    // Create entries hold no id, so films get their old numbers back only if nextNumber still
    // stands where it did when the folder was begun. Films from addFilm are not written to the
    // folder, so they must be added again before the replay or their saves are refused.
    fs::create_directories(folder);
    std::vector<fs::path> entries;
    for (const auto& e : fs::directory_iterator(folder))
      if (e.is_regular_file()) entries.push_back(e.path());
    // Directory iteration has no fixed order, and a save is refused unless the create of its film
    // ran before.
    std::sort(entries.begin(), entries.end());
    for (const auto& path : entries) {
      const std::string kind = path.extension().string();
      std::ifstream in(path, std::ios::binary);
      std::string token;
      std::getline(in, token);
      Received got{"", token, std::string(std::istreambuf_iterator<char>(in), {})};
      if (kind == std::string(".") + kKindNames[0])
        create(server, p);
      else if (kind == std::string(".") + kKindNames[1])
        preview(server, p, got);
      else if (kind == std::string(".") + kKindNames[2])
        save(server, p, got);
      else
        continue;
      // Counts replayed entries, even refused ones, so that after three entries numbered from 0
      // the next file is "00000003".
      ++keptCount;
    }
    previews.clear();
    screenplays.clear();
    // Set last, so that the folder is in use only after its old entries have run.
    keep = folder;
  }
};

FilmService::FilmService(LoopbackServer& server) : FilmService(server, Paths{}) {}

FilmService::FilmService(LoopbackServer& server, Paths paths)
    : state_(std::make_shared<State>()), server_(server), paths_(std::move(paths)) {
  // The handlers capture the state, the server's address and a copy of the paths but not this, so
  // they do not depend on the service object.
  auto state = state_;
  LoopbackServer* srv = &server_;
  Paths p = paths_;
  server_.route("GET", p.createScript, [state, srv, p](const LoopbackServer::Request& req) {
    std::lock_guard<std::mutex> lock(state->mutex);
    if (std::string why = state->checkToken(req); !why.empty()) return refusal(1, why);
    return state->kept(Kind::Create, req.header(TOKEN_HEADER), "", state->create(*srv, p));
  });
  server_.route("POST", p.previewSave, [state, srv, p](const LoopbackServer::Request& req) {
    std::lock_guard<std::mutex> lock(state->mutex);
    Received got{"", req.header(TOKEN_HEADER), req.body};
    // A refused token still leaves a record with an empty id; a refused create request leaves
    // none.
    if (std::string why = state->checkToken(req); !why.empty()) {
      state->previews.push_back(got);
      return refusal(1, why);
    }
    return state->kept(Kind::Preview, got.token, req.body, state->preview(*srv, p, got));
  });
  server_.route("POST", p.scriptSave, [state, srv, p](const LoopbackServer::Request& req) {
    std::lock_guard<std::mutex> lock(state->mutex);
    Received got{"", req.header(TOKEN_HEADER), req.body};
    if (std::string why = state->checkToken(req); !why.empty()) {
      state->screenplays.push_back(got);
      return refusal(1, why);
    }
    return state->kept(Kind::Save, got.token, req.body, state->save(*srv, p, got));
  });
}

void FilmService::keepIn(const std::string& folder) {
  // Held for the whole replay, so requests arriving meanwhile wait and then see the complete
  // state.
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->replay(server_, paths_, folder);
}

void FilmService::setToken(const std::string& token) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->token = token;
}

void FilmService::addFilm(const std::string& id) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->films.insert(id);
}

std::string FilmService::createScriptUrl() const {
  return server_.baseUrl() + paths_.createScript;
}
std::string FilmService::previewSaveUrl() const {
  return server_.baseUrl() + paths_.previewSave;
}
std::string FilmService::scriptSaveUrl() const {
  return server_.baseUrl() + paths_.scriptSave;
}
std::string FilmService::filmUrl(const std::string& id) const {
  return server_.baseUrl() + paths_.films + id;
}

std::vector<std::string> FilmService::numbered() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->numbered;
}

std::vector<FilmService::Received> FilmService::previews() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->previews;
}

std::vector<FilmService::Received> FilmService::screenplays() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->screenplays;
}

// Cuts an id into folders of 2, 4, 4, 4, 4 and 3 characters: "900000000000000001000" gives
// "/90/0000/0000/0000/0001/000/".
std::string FilmService::materialFolder(const std::string& id) {
  std::string out = "/";
  const size_t cuts[][2] = {{0, 2}, {2, 4}, {6, 4}, {10, 4}, {14, 4}, {18, 3}};
  for (const auto& c : cuts) {
    // substr throws for a start beyond the end, so a short id leaves the remaining parts empty but
    // keeps their slashes.
    if (c[0] < id.size()) out += id.substr(c[0], c[1]);
    out += '/';
  }
  return out;
}

// The returned function shares the state and copies the paths, so it works after the service
// object is gone. It takes the mutex itself and must not be called with that held.
FilmService::WorksOf FilmService::worksOf() const {
  return [state = state_, p = paths_](const std::string& token) {
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->works(token, p);
  };
}

// Gives the download form of the latest accepted save, or "" for a film without one.
std::string FilmService::download(const std::string& id) const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  auto it = state_->downloads.find(id);
  return it == state_->downloads.end() ? std::string() : it->second;
}

}  // namespace tools
