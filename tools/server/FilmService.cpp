#include "tools/server/FilmService.h"

#include "tools/server/FormText.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>

#include "tools/server/FilmContainer.h"

namespace tools {

namespace {

LoopbackServer::Reply json(const std::string& body) {
  return LoopbackServer::Reply{200, "application/json", body, {}};
}

LoopbackServer::Reply refusal(int errId, const std::string& message) {
  return json("{\"errId\":" + std::to_string(errId) + ",\"errMsg\":" + jsonText(message) + "}");
}

// The value of "id" in a flat JSON object written by the client, or "".
std::string headerId(const std::string& text) {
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

}  // namespace

struct FilmService::State : std::enable_shared_from_this<State> {
  std::mutex mutex;
  std::string token;
  long long nextNumber = 1000;
  long long clock = 1466000000000;  // milliseconds, one second on per reply
  std::set<std::string> films;
  std::vector<std::string> numbered;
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
  std::vector<Work> works(const std::string& token, const Paths& p) {
    std::vector<Work> out;
    std::set<std::string> seen;
    for (auto it = saves.rbegin(); it != saves.rend(); ++it) {
      if (!seen.insert(it->first).second || it->second != token) continue;
      out.push_back({it->first, p.films + it->first, thumbs.count(it->first) ? p.thumbs + it->first : ""});
    }
    return out;
  }
  std::string answer(const std::string& id, const std::string& url) {
    return "{\"errId\":0,\"result\":{\"scriptId\":" + jsonText(id) + ",\"scriptUrl\":" + jsonText(url) +
           "},\"timestamp\":" + timestamp() + "}";
  }
};

FilmService::FilmService(LoopbackServer& server) : FilmService(server, Paths{}) {}

FilmService::FilmService(LoopbackServer& server, Paths paths)
    : state_(std::make_shared<State>()), server_(server), paths_(std::move(paths)) {
  auto state = state_;
  LoopbackServer* srv = &server_;
  Paths p = paths_;

  server_.route("GET", p.createScript, [state, srv, p](const LoopbackServer::Request& req) {
    std::lock_guard<std::mutex> lock(state->mutex);
    if (std::string why = state->checkToken(req); !why.empty()) return refusal(1, why);
    char digits[32];
    std::snprintf(digits, sizeof digits, "9%020lld", state->nextNumber++);
    std::string id = digits;
    state->films.insert(id);
    state->numbered.push_back(id);
    return json(state->answer(id, srv->baseUrl() + p.films + id));
  });

  server_.route("POST", p.previewSave, [state, srv, p](const LoopbackServer::Request& req) {
    std::lock_guard<std::mutex> lock(state->mutex);
    Received got{"", req.header(TOKEN_HEADER), req.body};
    if (std::string why = state->checkToken(req); !why.empty()) {
      state->previews.push_back(got);
      return refusal(1, why);
    }
    std::vector<FilmContainer::Item> items;
    try {
      items = FilmContainer::read(req.body, true);
    } catch (const std::exception& e) {
      state->previews.push_back(got);
      return refusal(2, std::string("preview container unreadable: ") + e.what());
    }
    if (items.size() != 2 || items[0].id != "0" || headerId(items[0].content) != items[1].id ||
        items[1].content.empty()) {
      state->previews.push_back(got);
      return refusal(2, "a preview is a header item and the image item of its film");
    }
    got.id = items[1].id;
    state->previews.push_back(got);
    if (!state->films.count(got.id)) return refusal(3, "unknown film " + got.id);
    const std::string& picture = items[1].content;
    const bool png = picture.rfind("\x89PNG", 0) == 0;
    state->serve(*srv, p.thumbs + got.id, png ? "image/png" : "image/jpeg", picture);
    state->thumbs.insert(got.id);
    return json(state->answer(got.id, srv->baseUrl() + p.films + got.id));
  });

  server_.route("POST", p.scriptSave, [state, srv, p](const LoopbackServer::Request& req) {
    std::lock_guard<std::mutex> lock(state->mutex);
    Received got{"", req.header(TOKEN_HEADER), req.body};
    if (std::string why = state->checkToken(req); !why.empty()) {
      state->screenplays.push_back(got);
      return refusal(1, why);
    }
    std::vector<FilmContainer::Item> items;
    std::string download;
    try {
      items = FilmContainer::read(req.body, true);
      download = FilmContainer::downloadForm(req.body);
    } catch (const std::exception& e) {
      state->screenplays.push_back(got);
      return refusal(2, std::string("screenplay container unreadable: ") + e.what());
    }
    std::string header, script;
    for (const auto& item : items) {
      if (item.id == "0" && header.empty()) header = headerId(item.content);
      if (FilmContainer::isScriptId(item.id) && script.empty()) script = item.id;
    }
    got.id = script;
    state->screenplays.push_back(got);
    if (script.empty() || items.empty() || items[0].id != "0" || header != script)
      return refusal(2, "a screenplay is a header item, then the script item named by the same film id");
    if (!isFilmId(script) || script == DEFAULT_ID || !state->films.count(script))
      return refusal(3, "unknown film " + script);
    state->downloads[script] = download;
    state->saves.emplace_back(script, req.header(TOKEN_HEADER));
    // Serve the film and its voice-overs where the clients look for them.
    state->serve(*srv, p.films + script, "application/octet-stream", download);
    for (const auto& item : items)
      if (item.id.rfind("A0", 0) == 0 && !item.content.empty())
        state->serve(*srv, p.material + materialFolder(script) + "10/0600/" + item.id + ".mp3", "audio/mpeg",
                     item.content);
    return json(state->answer(script, srv->baseUrl() + p.films + script));
  });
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

std::string FilmService::materialFolder(const std::string& id) {
  std::string out = "/";
  const size_t cuts[][2] = {{0, 2}, {2, 4}, {6, 4}, {10, 4}, {14, 4}, {18, 3}};
  for (const auto& c : cuts) {
    if (c[0] < id.size()) out += id.substr(c[0], c[1]);
    out += '/';
  }
  return out;
}

FilmService::WorksOf FilmService::worksOf() const {
  return [state = state_, p = paths_](const std::string& token) {
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->works(token, p);
  };
}

std::string FilmService::download(const std::string& id) const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  auto it = state_->downloads.find(id);
  return it == state_->downloads.end() ? std::string() : it->second;
}

}  // namespace tools
