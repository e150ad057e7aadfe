#pragma once
// The community site's share API and the cloud storage upload of the
// stand-in, installed as routes on a LoopbackServer:
//
//   POST <api>?app=api&api_version=Qor&mod=Share&act=videoReady&weibo_id=&token=
//        "0" with the share record when the film's video is stored, "9" with
//        {"storage_provider_token"} when the site needs it, or the code the
//        film was given
//   POST <api>?...&act=updateVideoStatus&token=   form "storage_key", "weibo_id":
//        "0" when the key names bytes uploaded with that film's upload token,
//        else "1"
//   POST <api>?...&act=isReady&weibo_id=&token=
//        the film's code after the upload ("0" with the share record)
//   POST <upload>   multipart form "token", "file" (and optionally "key"):
//        {"hash", "key"} when the token is one this service handed out,
//        else 401 {"error"}
//   GET  <thumbs><id>.png   a film's thumbnail
//   GET  <sharePages><id>, <filmPages><id>   the film's pages on the site
//        (the share record's "share_url" and "anim"."url")
// (the last three for films the service knows, else 404)
//
// Every share API request must carry the login token set with setToken (any
// non-empty one when none is set); otherwise it is answered "401". Replies
// are {"code" (text), "msg", "result"}. Everything received is kept for the
// tests to read. The routes share their state with the service object.

#include <memory>
#include <string>
#include <vector>

#include "tools/server/LoopbackServer.h"

namespace tools {

class ShareService {
 public:
  struct Paths {
    std::string api = "/index.php";
    std::string upload = "/qiniu/upload";
    std::string thumbs = "/share/thumb/";
    std::string sharePages = "/mobile/share/";
    std::string filmPages = "/mobile/anim/";
  };
  struct Film {
    std::string author = "小画家";
    std::string description = "我的动画";
    std::string readyCode = "9";        // what "videoReady" answers before an upload
    std::string afterUploadCode = "0";  // what "isReady" answers once the video is stored
    bool withAnim = true;               // the share record names the film (with its thumbnail)
  };
  struct Upload {
    std::string token;     // the form's "token"
    bool keyGiven = false;  // the form named a key
    std::string key;       // the key given to the stored object ("" when refused)
    std::string bytes;     // the file's bytes
  };
  struct ApiCall {
    std::string act;
    std::string weiboId;
    std::string token;  // the login token of the query
    std::string storageKey;
    std::string code;  // what was answered
  };

  static constexpr const char* API_PREFIX = "app=api&api_version=Qor&mod=Share&act=";

  explicit ShareService(LoopbackServer& server);
  ShareService(LoopbackServer& server, Paths paths);

  void setToken(const std::string& token);
  void addFilm(const std::string& weiboId, Film film);
  // Films not added are known with the defaults of Film (the host's stand-in).
  void acceptEveryFilm(bool every);
  // Hands out an upload token for a film, as "videoReady" does.
  std::string uploadToken(const std::string& weiboId);
  // The reply of the next uploads has no "key" (a broken storage service).
  void setUploadWithoutKey(bool without);

  // The site's base address ("http://127.0.0.1:<port>/") and the upload's.
  std::string siteBaseUrl() const;
  std::string uploadUrl() const;
  const Paths& paths() const { return paths_; }

  std::vector<Upload> uploads() const;
  std::vector<ApiCall> calls() const;
  // The bytes stored for a film's video; empty when none.
  std::string storedVideo(const std::string& weiboId) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
  LoopbackServer& server_;
  Paths paths_;
};

}  // namespace tools
