#pragma once
// The stand-in of the maker's servers inside the host (--stand-in): the
// loopback server with the sample material tree under "/material" and its
// videos under "/videos", the film service, the share API with the cloud storage upload (knowing every
// film), the account service and the community site's pages, on a port
// chosen at start. Once the configuration is read,
// patchConfiguration points every configured address of the development
// host (http://127.0.0.1:8080) at the stand-in and the film addresses at
// its film service, points the material store's two hosts at its store
// service, and sets the picture size the samples are drawn at; the service
// settings' addresses of that host (over http or https) move to the
// stand-in likewise. It also plays WeChat: installed, answering a sign-in
// with a code bound to a user of the account service.
// Requests may name the stand-in as "{stand-in}" (its
// base URL) and the sample film's address as "{sample-film}".

#include <memory>
#include <string>

#include "tools/server/AccountService.h"
#include "tools/server/CommunitySite.h"
#include "tools/server/FilmService.h"
#include "tools/server/LoopbackServer.h"
#include "tools/server/ShareService.h"
#include "tools/server/StoreService.h"

namespace host {

class StandIn {
 public:
  static constexpr const char* CONFIGURED_ORIGIN = "http://127.0.0.1:8080";
  static constexpr const char* CONFIGURED_SECURE_ORIGIN = "https://127.0.0.1:8080";
  // The stand-in's WeChat user (who can also log in with the number and
  // the password, both typable into the login form) and the answer code its
  // WeChat gives.
  static constexpr const char* WECHAT_USER_MOBILE = "13800000001";
  static constexpr const char* WECHAT_USER_NICKNAME = "微信用户";
  static constexpr const char* WECHAT_USER_PASSWORD = "standin.pass";
  static constexpr const char* WECHAT_ANSWER_CODE = "stand-in-wechat-code";

  // Serves samplesDir (the sample material tree); the film service keeps
  // its films in keepDir (none when empty), so a later start on the same
  // folder finds the films saved before. Throws when it cannot start.
  explicit StandIn(const std::string& samplesDir, const std::string& keepDir = "");
  ~StandIn();

  std::string baseUrl() const { return server_.baseUrl(); }
  std::string sampleFilmUrl() const;
  // Rewrites the configuration record's addresses (see above).
  void patchConfiguration() const;
  // The text with "{stand-in}" and "{sample-film}" filled in.
  std::string expand(std::string text) const;

  tools::LoopbackServer& server() { return server_; }
  tools::FilmService& films() { return *films_; }
  tools::AccountService& accounts() { return *accounts_; }
  tools::StoreService& store() { return *store_; }

 private:
  tools::LoopbackServer server_;
  std::unique_ptr<tools::FilmService> films_;
  std::unique_ptr<tools::ShareService> share_;
  std::unique_ptr<tools::AccountService> accounts_;
  std::unique_ptr<tools::CommunitySite> site_;
  std::unique_ptr<tools::StoreService> store_;
};

}  // namespace host
