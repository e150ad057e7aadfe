#pragma once
// The material store of the stand-in, installed as routes on a
// LoopbackServer and answered from the catalog files of the sample tree
// (its "store" folder):
//
//   GET /storelist/getList?type=T&start=S&size=N
//       T is "material", "prop", "scene" or "bgm": {"list": records S to
//       S+N-1 of that catalog, "count": how many of them there are,
//       "total": the catalog's size}. T "theme": {"list": {"block1":
//       {"list"}, "block2": {"list"}, "more_block": {"list"}}, "count",
//       "total"}: the two featured blocks are the first themes, the
//       "more" block pages through the rest.
//   GET /storelist/getThemeContent?id=I
//       {"theme": {"id", "title", "scenes": {"contents"}, "materials":
//       {"contents"}}}
//   GET /mobile.php?r=store%2Fget&_fmt=json&type=featured.action (or
//       featured.camera): {"data": [{"title", "coms": [...]}, ...]}
//
// Query values are URL-decoded. A request the store cannot answer (an
// unknown type or theme, a start or size that is no whole number, a size of
// 0 or above kMaxSize) gets status 400 with {"errId", "errMsg"}. Records
// keep every field of the catalog; a "thumb" given as a path on this server
// ("/material/...") is answered as a full address of it. The featured lists
// are meant to be asked for under the server's other host name
// (featuredHost), so the client sees two hosts.

#include <memory>
#include <string>

#include "tools/server/LoopbackServer.h"

namespace tools {

class StoreService {
 public:
  static constexpr const char* LIST_PATH = "/storelist/getList";
  static constexpr const char* THEME_CONTENT_PATH = "/storelist/getThemeContent";
  static constexpr const char* FEATURED_PATH = "/mobile.php";
  static constexpr int kMaxSize = 500;
  // Themes in each featured block of the theme list.
  static constexpr int kFeaturedThemes = 3;

  // storeDir: the sample tree's "store" folder. Throws std::runtime_error
  // when a catalog file is missing or unreadable.
  StoreService(LoopbackServer& server, const std::string& storeDir);
  ~StoreService();
  StoreService(const StoreService&) = delete;
  StoreService& operator=(const StoreService&) = delete;

  // "host:port" of the list routes and of the featured routes.
  std::string storeHost() const;
  std::string featuredHost() const;

  // Records in a catalog ("material", "prop", "scene", "bgm", "theme").
  size_t catalogSize(const std::string& type) const;

  struct State;  // the catalog, shared with the routes

 private:
  std::shared_ptr<State> state_;
  LoopbackServer& server_;
};

}  // namespace tools
