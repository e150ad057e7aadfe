#pragma once
// The stand-in of the maker's servers inside the host (--stand-in): the
// loopback server with the sample material tree under "/material" and the
// film service, on a port chosen at start. Once the configuration is read,
// patchConfiguration points every configured address of the development
// host (http://127.0.0.1:8080) at the stand-in and the film addresses at
// its film service, points the material store's two hosts at its store
// service, and sets the picture size the samples are drawn at.
// Requests may name the stand-in as "{stand-in}" (its
// base URL) and the sample film's address as "{sample-film}".

#include <memory>
#include <string>

#include "tools/server/FilmService.h"
#include "tools/server/LoopbackServer.h"
#include "tools/server/StoreService.h"

namespace host {

class StandIn {
 public:
  static constexpr const char* CONFIGURED_ORIGIN = "http://127.0.0.1:8080";

  // Serves samplesDir (the sample material tree); throws when it cannot start.
  explicit StandIn(const std::string& samplesDir);
  ~StandIn();

  std::string baseUrl() const { return server_.baseUrl(); }
  std::string sampleFilmUrl() const;
  // Rewrites the configuration record's addresses (see above).
  void patchConfiguration() const;
  // The text with "{stand-in}" and "{sample-film}" filled in.
  std::string expand(std::string text) const;

  tools::LoopbackServer& server() { return server_; }
  tools::FilmService& films() { return *films_; }
  tools::StoreService& store() { return *store_; }

 private:
  tools::LoopbackServer server_;
  std::unique_ptr<tools::FilmService> films_;
  std::unique_ptr<tools::StoreService> store_;
};

}  // namespace host
