/*
 * Plays a film-sharing site and its upload storage in memory, with one mutex-guarded state behind
 * all the routes. A film's video arrives in steps: "videoReady" issues an upload token, the upload
 * stores the bytes under a new key tied to that token, "updateVideoStatus" follows key to token to
 * film and copies the bytes to the film, and "isReady" then reports on it. API calls and uploads
 * are logged whether they succeed or are refused. The route handlers share ownership of the state,
 * so it outlives the service object if the server still holds them.
 */
#include "tools/server/ShareService.h"

#include "tools/server/FormText.h"

#include <zlib.h>

#include <cstdio>
#include <map>
#include <mutex>

namespace tools {

namespace {

LoopbackServer::Reply json(int status, const std::string& body) {
  return LoopbackServer::Reply{status, "application/json", body, {}};
}

// The code travels in the body while the HTTP status stays 200, even for "401" or "404". The
// result is pasted in as it is, so it must already be JSON text.
LoopbackServer::Reply coded(const std::string& code, const std::string& result = "null") {
  return json(200, "{\"code\":" + jsonText(code) + ",\"msg\":\"\",\"result\":" + result + "}");
}

// The length, high byte first, counts the data alone, while the CRC covers the type and the data.
// The 13 bytes of IHDR thus start with 00 00 00 0d.
void appendChunk(std::string& png, const char* type, const std::string& data) {
  uint32_t n = static_cast<uint32_t>(data.size());
  for (int s = 24; s >= 0; s -= 8) png += static_cast<char>((n >> s) & 0xff);
  std::string body = std::string(type, 4) + data;
  png += body;
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
  for (int s = 24; s >= 0; s -= 8) png += static_cast<char>((crc >> s) & 0xff);
}

// A 64 x 48 picture: sky blue above a green ground.
std::string thumbnailPng() {
  const int w = 64, h = 48;
  std::string raw;
  for (int y = 0; y < h; ++y) {
    // PNG wants a filter byte before each row, 0 for unfiltered; a row is therefore 1 + 64 * 3 =
    // 193 bytes.
    raw += '\0';
    for (int x = 0; x < w; ++x) {
      // 48 * 2 / 3 = 32, so rows 0 to 31 are sky and 32 to 47 ground.
      bool ground = y >= h * 2 / 3;
      raw += static_cast<char>(ground ? 80 : 120);
      raw += static_cast<char>(ground ? 170 : 190);
      raw += static_cast<char>(ground ? 90 : 240);
    }
  }
  // An upper bound to allocate by; compress then sets size to the bytes really written, and the
  // resize drops the rest.
  uLongf size = compressBound(raw.size());
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), raw.size());
  packed.resize(size);
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  for (uint32_t v : {uint32_t(w), uint32_t(h)})
    for (int s = 24; s >= 0; s -= 8) ihdr += static_cast<char>((v >> s) & 0xff);
  // The length is given because the literal holds zero bytes, at which a plain conversion would
  // stop after two.
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB
  appendChunk(png, "IHDR", ihdr);
  appendChunk(png, "IDAT", packed);
  appendChunk(png, "IEND", "");
  return png;
}

}  // namespace

// The methods here take no lock: the caller must hold the mutex, which is not recursive.
struct ShareService::State {
  std::mutex mutex;
  std::string token;
  bool uploadWithoutKey = false;
  bool everyFilm = false;
  int nextNumber = 1;
  std::map<std::string, Film> films;
  std::map<std::string, std::string> uploadTokens;  // upload token -> film
  std::map<std::string, std::string> objects;       // key -> bytes
  std::map<std::string, std::string> objectTokens;  // key -> upload token
  std::map<std::string, std::string> videos;        // film -> bytes
  std::vector<Upload> uploads;
  std::vector<ApiCall> calls;

  // A film the site knows: added, or any while every film is accepted.
  bool knows(const std::string& id) const {
    // A slash is refused, so a deeper path under a page prefix is no film. While everyFilm is set,
    // true does not mean that films has an entry, which is why page falls back to a default Film.
    return !id.empty() && id.find('/') == std::string::npos && (films.count(id) || everyFilm);
  }
  std::string page(const std::string& id, const Paths& paths) const {
    auto film = films.find(id);
    const Film shown = film == films.end() ? Film{} : film->second;
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + htmlText(shown.description) +
           "</title></head><body><h1>" + htmlText(shown.description) + "</h1><p>" + htmlText(shown.author) +
           "</p><img alt=\"\" src=\"" + htmlText(paths.thumbs + id + ".png") + "\"></body></html>";
  }

  // The film must be in films, as at() throws otherwise. The base ends with "/" and the paths
  // begin with one, so substr(1) drops the second slash.
  std::string shareRecord(const std::string& base, const Paths& paths, const std::string& id) const {
    const Film& film = films.at(id);
    std::string record = "{\"author\":" + jsonText(film.author) + ",\"description\":" + jsonText(film.description) +
                         ",\"share_url\":" + jsonText(base + paths.sharePages.substr(1) + id) + ",\"user_id\":\"1001\"";
    if (film.withAnim)
      record += ",\"anim\":{\"id\":" + jsonText(id) + ",\"thumb\":" + jsonText(base + paths.thumbs.substr(1) + id + ".png") +
                ",\"url\":" + jsonText(base + paths.filmPages.substr(1) + id) + "}";
    return record + "}";
  }

  LoopbackServer::Reply api(const LoopbackServer::Request& req, const std::string& base, const Paths& paths) {
    auto query = formFields(req.query, RepeatedField::KeepFirst);
    auto form = formFields(req.body, RepeatedField::KeepFirst);
    // A weibo_id in the query wins over the form's, even when it is empty. The call is logged
    // after answer has filled in its code.
    ApiCall call{query["act"], query.count("weibo_id") ? query["weibo_id"] : form["weibo_id"], query["token"],
                 form["storage_key"], ""};
    LoopbackServer::Reply reply = answer(call, base, paths, query);
    calls.push_back(call);
    return reply;
  }

  LoopbackServer::Reply answer(ApiCall& call, const std::string& base, const Paths& paths,
                               std::map<std::string, std::string>& query) {
    // Sets the logged code and the reply's code together, so the two agree.
    auto done = [&call](const std::string& code, const std::string& result = "null") {
      call.code = code;
      return coded(code, result);
    };
    if (query["app"] != "api" || query["api_version"] != "Qor" || query["mod"] != "Share")
      return done("404");
    if (call.token.empty() || (!token.empty() && call.token != token)) return done("401");
    // Adds the film for good, so that the lookups below find it; it stays known after everyFilm is
    // turned off. Coming after the token check, a refused call adds nothing.
    if (everyFilm && !call.weiboId.empty() && !films.count(call.weiboId)) films[call.weiboId] = Film{};
    auto film = films.find(call.weiboId);
    if (film == films.end()) return done("404");
    const std::string& id = film->first;
    if (call.act == "videoReady") {
      if (videos.count(id)) return done("0", shareRecord(base, paths, id));
      if (film->second.readyCode == "0") return done("0", shareRecord(base, paths, id));
      if (film->second.readyCode != "9") return done(film->second.readyCode);
      // Each such call issues a fresh token, and earlier ones stay valid.
      return done("9", "{\"storage_provider_token\":" + jsonText(issue(id)) + "}");
    }
    if (call.act == "updateVideoStatus") {
      auto object = objects.find(call.storageKey);
      // The key must have been uploaded with a token of this very film, so one film cannot claim
      // another's bytes. An object and its token are stored together, so a key that is found has
      // both.
      if (object == objects.end() || uploadTokens[objectTokens[call.storageKey]] != id) return done("1");
      videos[id] = object->second;
      return done("0");
    }
    if (call.act == "isReady") {
      if (!videos.count(id)) return done("1");
      if (film->second.afterUploadCode != "0") return done(film->second.afterUploadCode);
      return done("0", shareRecord(base, paths, id));
    }
    return done("404");
  }

  // The counter makes tokens unique: the first one, for film "42", is "up-1-42". The film is not
  // checked here.
  std::string issue(const std::string& id) {
    std::string upToken = "up-" + std::to_string(nextNumber++) + "-" + id;
    uploadTokens[upToken] = id;
    return upToken;
  }

  // The token is checked before the file, so an empty file with an unknown token gets 401, not
  // 400. A key sent by the client is only noted, not used.
  LoopbackServer::Reply upload(const LoopbackServer::Request& req) {
    Upload got;
    for (const auto& part : req.parts) {
      if (part.name == "token") got.token = part.content;
      if (part.name == "file") got.bytes = part.content;
      if (part.name == "key") got.keyGiven = true;
    }
    if (!uploadTokens.count(got.token)) {
      uploads.push_back(got);
      return json(401, "{\"error\":\"bad token\"}");
    }
    if (got.bytes.empty()) {
      uploads.push_back(got);
      return json(400, "{\"error\":\"file is empty\"}");
    }
    char hash[32];
    // The counter is part of the key, so the same bytes uploaded twice become two objects. A CRC
    // of 1a2b with counter 2 gives "Fq00001a2b0002".
    std::snprintf(hash, sizeof hash, "Fq%08lx%04d",
                  crc32(0, reinterpret_cast<const Bytef*>(got.bytes.data()), static_cast<uInt>(got.bytes.size())),
                  nextNumber++);
    got.key = hash;
    objects[got.key] = got.bytes;
    objectTokens[got.key] = got.token;
    uploads.push_back(got);
    // The object is stored as usual, and "hash" still carries its key.
    if (uploadWithoutKey) return json(200, "{\"hash\":" + jsonText(got.key) + "}");
    return json(200, "{\"hash\":" + jsonText(got.key) + ",\"key\":" + jsonText(got.key) + "}");
  }
};

ShareService::ShareService(LoopbackServer& server) : ShareService(server, Paths{}) {}

ShareService::ShareService(LoopbackServer& server, Paths paths)
    : state_(std::make_shared<State>()), server_(server), paths_(std::move(paths)) {
  auto state = state_;
  LoopbackServer* srv = &server_;
  Paths p = paths_;
  server_.route("POST", p.api, [state, srv, p](const LoopbackServer::Request& req) {
    std::lock_guard<std::mutex> lock(state->mutex);
    // The base address is asked for at each request, because the port is chosen only when the
    // server starts.
    return state->api(req, srv->baseUrl() + "/", p);
  });
  server_.route("POST", p.upload, [state](const LoopbackServer::Request& req) {
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->upload(req);
  });
  // The addresses a share record names: the film's thumbnail and its pages.
  server_.route(LoopbackServer::RouteSpec{"GET", p.thumbs, true, {}}, [state, p](const LoopbackServer::Request& req) {
    // Drawn once, by the first request, then shared by later ones.
    static const auto picture = std::make_shared<const std::string>(thumbnailPng());
    std::string name = req.path.substr(p.thumbs.size());
    const std::string suffix = ".png";
    std::lock_guard<std::mutex> lock(state->mutex);
    // The size test comes first: it keeps the subtractions from wrapping and refuses a bare
    // ".png". For "42.png" the id looked up is "42".
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0 ||
        !state->knows(name.substr(0, name.size() - suffix.size())))
      return LoopbackServer::Reply{404, "text/plain", "not found", {}};
    return LoopbackServer::Reply{200, "image/png", *picture, {}};
  });
  for (const std::string& prefix : {p.sharePages, p.filmPages}) {
    server_.route(LoopbackServer::RouteSpec{"GET", prefix, true, {}},
                  [state, prefix, p](const LoopbackServer::Request& req) {
                    const std::string id = req.path.substr(prefix.size());
                    std::lock_guard<std::mutex> lock(state->mutex);
                    if (!state->knows(id)) return LoopbackServer::Reply{404, "text/plain", "not found", {}};
                    return LoopbackServer::Reply{200, "text/html; charset=utf-8", state->page(id, p), {}};
                  });
  }
}

void ShareService::setToken(const std::string& token) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->token = token;
}

// Adding a known id replaces its settings but leaves its stored video in place.
void ShareService::addFilm(const std::string& weiboId, Film film) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->films[weiboId] = std::move(film);
}

std::string ShareService::uploadToken(const std::string& weiboId) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->issue(weiboId);
}

void ShareService::acceptEveryFilm(bool every) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->everyFilm = every;
}

void ShareService::setUploadWithoutKey(bool without) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->uploadWithoutKey = without;
}

std::string ShareService::siteBaseUrl() const { return server_.baseUrl() + "/"; }
std::string ShareService::uploadUrl() const { return server_.baseUrl() + paths_.upload; }

// Returns a copy made under the lock, so the caller can read it while requests add more.
std::vector<ShareService::Upload> ShareService::uploads() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->uploads;
}

std::vector<ShareService::ApiCall> ShareService::calls() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->calls;
}

// Uploads without bytes are refused, so an empty result does mean that no video is stored.
std::string ShareService::storedVideo(const std::string& weiboId) const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  auto it = state_->videos.find(weiboId);
  return it == state_->videos.end() ? std::string() : it->second;
}

}  // namespace tools
