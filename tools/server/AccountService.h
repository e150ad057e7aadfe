#pragma once
// The account service of the stand-in, installed as routes on a
// LoopbackServer at the server's root:
//
//   POST /mobile.php?r=<route>   form posts, each with a non-empty
//                                "deviceId"; replies {"code","data","msg"}
//     user/do-login            "loginName", "password"
//     user/do-send-authcode    "mobile" (the mobile pattern), "count"
//     user/do-check-authcode   "mobile", "authcode"
//     user/do-register         "mobile", "authcode", "nickname", "password"
//     connect/wechat           "code" (one WeChat answer code, used once)
//     connect/needreg          "needRegTokenId", "nickname"
//   GET  /mobile.php?r=user/get-services   the agreement page (HTML)
//   GET  /sso-api/check-token-id?json=1&tokenId=<id>
//                                {"errorCode":0,"result":{...}} for a token
//                                it issued, {"errorCode":1,"result":null}
//                                otherwise
//
// It checks what it receives: a request without "deviceId" or a member its
// route needs is answered code "400". Codes: 101 mobile taken, 102 no code
// for a bad number, 200 empty SMS code, 201 wrong SMS code, 300 unknown
// WeChat code, 400 refused (bad login, bad token), 401 nickname taken. A
// reply queued with replyNext answers the next request of that route
// instead (the tests' way to any reply). Everything received is kept, so
// tests read the members a client sent. The routes share their state with
// the service object, so they stay safe however both are torn down.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/server/LoopbackServer.h"

namespace tools {

class AccountService {
 public:
  struct Received {
    std::string route;
    std::map<std::string, std::string> fields;
  };
  struct User {
    std::string id;
    std::string mobile;
    std::string nickname;
    std::string password;
    std::string tokenId;
  };

  static constexpr const char* kPage = "/mobile.php";
  static constexpr const char* kTokenCheck = "/sso-api/check-token-id";
  static constexpr const char* kAgreementTitle = "墨灵舍服务协议";

  explicit AccountService(LoopbackServer& server);

  // The service's base address as the client configures it (ends in "/").
  std::string baseUrl() const;

  // A user who can log in with mobile (or nickname) and password; returns its token.
  std::string addUser(const std::string& mobile, const std::string& nickname, const std::string& password);
  // The SMS code the service sends (the same for every number).
  void setAuthcode(const std::string& code);
  // A WeChat answer code: bound to a user's mobile, or (empty mobile) a
  // WeChat user without an account, proposed the nickname given.
  void addWeChatCode(const std::string& code, const std::string& mobile, const std::string& proposedNickname);
  // The reply body for the next request of the route.
  void replyNext(const std::string& route, const std::string& body);

  std::vector<Received> received() const;
  std::vector<Received> received(const std::string& route) const;
  std::vector<User> users() const;
  bool knowsToken(const std::string& tokenId) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
  LoopbackServer& server_;
};

}  // namespace tools
