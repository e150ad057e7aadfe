#pragma once
// The film service of the stand-in, installed as routes on a LoopbackServer:
//
//   GET  createScript   numbers a new film: {"errId": 0, "result":
//                       {"scriptId", "scriptUrl"}, "timestamp"}
//   POST previewSave    a preview container: item "0" {"id", "token",
//                       "timestamp"} and an item named by the film id
//   POST scriptSave     a screenplay container in the local form
//   GET  films + id     an uploaded film, served back in the download form
//   GET  <voice-over>   each voice-over item of an uploaded film, at
//                       material + the film's folder + "10/0600/" + id + ".mp3"
//   GET  thumbs + id    the picture of a film's latest preview upload
//
// The films saved with a login token are that user's works (worksOf: the
// community site's "我的作品"), the latest saved first; a film belongs to
// the token of its latest save.
//
// Every film-service request must carry "X-TOKEN-ID" (the token set with
// setToken when one is set); uploads must name a film this service numbered
// (or one made known with addFilm), the screenplay's header item and script
// item the same id. A refused request is answered {"errId" (non-zero),
// "errMsg"}. Everything received is kept for the tests to read. Faults are
// the server's own (setFault on the route's path).
//
// With a keeping folder (keepIn), every accepted request is written there
// and the next service kept in the same folder starts from them: the films
// it numbered, their previews, the saved films and whose works they are,
// as a real service keeps them from one run of the application to the next.
//
// The routes share their state with the service object, so they stay safe
// however the server and the service are torn down.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/server/LoopbackServer.h"

namespace tools {

class FilmService {
 public:
  struct Paths {
    std::string createScript = "/film/create";
    std::string previewSave = "/film/preview";
    std::string scriptSave = "/film/save";
    std::string films = "/film/script/";
    std::string material = "/material";
    std::string thumbs = "/film/thumb/";
  };
  // One of a user's films, its addresses as paths on this server.
  struct Work {
    std::string id;
    std::string filmPath;   // the film in its download form
    std::string thumbPath;  // its preview picture; "" when none was uploaded
  };
  // The works of a login token. It holds the service's state, so a route may keep it.
  using WorksOf = std::function<std::vector<Work>(const std::string& token)>;
  struct Received {
    std::string id;     // the film the request named ("" when it named none)
    std::string token;  // the "X-TOKEN-ID" it carried
    std::string body;   // the bytes as received
  };

  static constexpr const char* TOKEN_HEADER = "X-TOKEN-ID";
  static constexpr const char* DEFAULT_ID = "900000000000000000000";

  explicit FilmService(LoopbackServer& server);
  FilmService(LoopbackServer& server, Paths paths);

  // Only this token is accepted (empty: any non-empty one).
  void setToken(const std::string& token);
  // A film numbered elsewhere that uploads may name.
  void addFilm(const std::string& id);
  // Takes back what was kept in folder (made when missing) and keeps every
  // accepted request there from now on. Call it once, before any request.
  void keepIn(const std::string& folder);

  std::string createScriptUrl() const;
  std::string previewSaveUrl() const;
  std::string scriptSaveUrl() const;
  std::string filmUrl(const std::string& id) const;
  const Paths& paths() const { return paths_; }
  // The material folder of an id: "/" and its characters cut 2/4/4/4/4/3,
  // each piece followed by "/".
  static std::string materialFolder(const std::string& id);

  std::vector<std::string> numbered() const;
  std::vector<Received> previews() const;
  std::vector<Received> screenplays() const;
  // The download form served for a film; empty when none was uploaded.
  std::string download(const std::string& id) const;
  WorksOf worksOf() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
  LoopbackServer& server_;
  Paths paths_;
};

}  // namespace tools
