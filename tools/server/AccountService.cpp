/*
 * Plays an account service on a loopback server, with users, tokens and codes kept in memory. The
 * constructor registers the handlers; each takes the lock and logs the request, and form posts are
 * then answered by a queued reply if there is one, otherwise by rules that work on the stored
 * users. The public methods prepare or inspect the same state under the same mutex, from whichever
 * thread calls them. Handlers hold the state only weakly, so they answer 503 once the service is
 * gone.
 */
#include "tools/server/AccountService.h"

#include "tools/server/FormText.h"

#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>

namespace tools {

namespace {

// Leaves the HTTP status at the default of Reply, for failures too: clients have to read the code
// in the body.
LoopbackServer::Reply json(const nlohmann::json& body) {
  LoopbackServer::Reply r;
  r.contentType = "application/json; charset=utf-8";
  r.body = body.dump();
  return r;
}

// The code goes out as text here, while signedIn sends the number 0 and the authcode routes the
// text "0", so a client must cope with both forms.
nlohmann::json failure(const std::string& code, const std::string& msg) {
  return {{"code", code}, {"data", nlohmann::json::object()}, {"msg", msg}};
}

}  // namespace

// None of these methods locks; callers hold the mutex for the whole call, so a check and the
// change that follows it cannot be separated by another request.
struct AccountService::State {
  struct WeChatCode {
    std::string mobile;
    std::string nickname;
  };
  mutable std::mutex mutex;
  // Filled before a request is answered, so refused requests are logged as well.
  std::vector<Received> received;
  std::vector<User> users;
  // An empty mobile marks a code that has no account yet and leads to registration.
  std::map<std::string, WeChatCode> weChatCodes;
  std::map<std::string, std::string> needReg;  // registration token -> proposed nickname
  // Raw reply bodies by route, used first in, first out.
  std::map<std::string, std::vector<std::string>> queued;
  std::string authcode = "123456";
  int nextId = 10001;
  int nextToken = 1;

  // The running counter makes each token different. The first user takes id 10001, which moves
  // nextId to 10002 before the token is built, giving "tok1-79205838".
  std::string newToken() { return "tok" + std::to_string(nextToken++) + "-" + std::to_string(nextId * 7919); }
  // Accepts a mobile number or a nickname, and the first match wins. The pointer goes into the
  // vector and is valid only until the next add.
  const User* userBy(const std::string& key) const {
    for (const auto& u : users)
      if (u.mobile == key || u.nickname == key) return &u;
    return nullptr;
  }
  bool nicknameTaken(const std::string& nickname) const {
    for (const auto& u : users)
      if (u.nickname == nickname) return true;
    return false;
  }
  // Checks no duplicates itself; the registration routes do that before calling. The reference
  // lasts until the next add, so use it at once.
  User& add(const std::string& mobile, const std::string& nickname, const std::string& password) {
    users.push_back({std::to_string(nextId++), mobile, nickname, password, newToken()});
    return users.back();
  }
  static nlohmann::json signedIn(const User& u) {
    // The id goes out as a number, as the service sends it.
    return {{"code", 0},
            {"data", {{"id", std::stoll(u.id)}, {"nickname", u.nickname}, {"tokenId", u.tokenId}}},
            {"msg", ""}};
  }

  // Returns at the first check that fails, so their order decides which code a request with
  // several faults gets. A missing or empty deviceId comes before everything else, even an unknown
  // route.
  nlohmann::json answer(const std::string& route, const std::map<std::string, std::string>& f) {
    // Tells a missing field from an empty one, which field() below cannot: checking an authcode
    // without the field gives 400, with an empty one 200.
    auto has = [&](const char* name) {
      auto it = f.find(name);
      return it != f.end();
    };
    auto field = [&](const char* name) {
      auto it = f.find(name);
      return it == f.end() ? std::string() : it->second;
    };
    if (field("deviceId").empty()) return failure("400", "缺少设备号");
    // Accepts eleven digits: a 1, then one of 3, 4, 5, 7 or 8, then nine more, so a number
    // starting with 12 is answered with 102. Static, so the pattern is built only once.
    static const std::regex mobilePattern("^1[34578][0-9]{9}$");
    if (route == "user/do-login") {
      if (!has("loginName") || !has("password")) return failure("400", "参数错误");
      const User* u = userBy(field("loginName"));
      if (!u || u->password != field("password")) return failure("400", "<p>用户名或<b>密码</b>错误</p>");
      return signedIn(*u);
    }
    // No message goes out; the code that counts is the one held in authcode.
    if (route == "user/do-send-authcode") {
      if (!has("mobile") || !has("count")) return failure("400", "参数错误");
      if (!std::regex_match(field("mobile"), mobilePattern)) return failure("102", "");
      if (userBy(field("mobile"))) return failure("101", "");
      return {{"code", "0"}, {"data", nlohmann::json::object()}, {"msg", ""}};
    }
    if (route == "user/do-check-authcode") {
      if (!has("mobile") || !has("authcode")) return failure("400", "参数错误");
      if (field("authcode").empty()) return failure("200", "");
      if (field("authcode") != authcode) return failure("201", "");
      return {{"code", "0"}, {"data", nlohmann::json::object()}, {"msg", ""}};
    }
    // Nothing is stored until all checks have passed, so a refused registration can be sent again
    // with the same code.
    if (route == "user/do-register") {
      for (const char* name : {"mobile", "authcode", "nickname", "password"})
        if (!has(name)) return failure("400", "参数错误");
      if (field("authcode") != authcode) return failure("201", "验证码错误");
      if (userBy(field("mobile"))) return failure("101", "手机号码已被注册");
      if (nicknameTaken(field("nickname"))) return failure("401", "<b>昵称</b>已经存在");
      if (field("password").size() < 6) return failure("400", "密码太短");
      return signedIn(add(field("mobile"), field("nickname"), field("password")));
    }
    if (route == "connect/wechat") {
      auto it = weChatCodes.find(field("code"));
      if (it == weChatCodes.end()) return failure("300", "");
      // Copied before the erase, which would leave the iterator invalid.
      State::WeChatCode code = it->second;
      weChatCodes.erase(it);  // a code is good once
      // An empty mobile must skip the lookup: accounts made through connect/needreg have an empty
      // mobile too, and userBy would return one of them.
      if (const User* u = code.mobile.empty() ? nullptr : userBy(code.mobile)) {
        nlohmann::json r = signedIn(*u);
        r["data"]["needReg"] = 0;
        return r;
      }
      // Uses the same counter as the sign-in tokens, but the prefix keeps the two kinds apart.
      std::string token = "reg" + newToken();
      needReg[token] = code.nickname;
      return {{"code", 0},
              {"data", {{"needReg", "1"}, {"needRegTokenId", token}, {"needRegNickname", code.nickname}}},
              {"msg", ""}};
    }
    if (route == "connect/needreg") {
      if (!has("needRegTokenId") || !has("nickname")) return failure("400", "参数错误");
      auto it = needReg.find(field("needRegTokenId"));
      if (it == needReg.end()) return failure("400", "");
      if (nicknameTaken(field("nickname"))) return failure("401", "");
      // Dropped only once the nickname is accepted, so after a 401 the client can try another
      // nickname with the same token.
      needReg.erase(it);
      return signedIn(add("", field("nickname"), ""));
    }
    return failure("404", "unknown route");
  }
};

// The handlers stay with the server, so they capture a weak pointer and not this. A shared one
// would keep the state alive as long as the routes.
AccountService::AccountService(LoopbackServer& server) : state_(std::make_shared<State>()), server_(server) {
  std::weak_ptr<State> weak = state_;
  server_.route(LoopbackServer::RouteSpec{"GET", kPage, false, {{"r", "user/get-services"}}},
                [weak](const LoopbackServer::Request&) {
                  auto state = weak.lock();
                  if (!state) return LoopbackServer::Reply{503, "text/plain", "gone", {}};
                  std::lock_guard lock(state->mutex);
                  state->received.push_back({"user/get-services", {}});
                  return LoopbackServer::Reply{200, "text/html; charset=utf-8",
                                               std::string("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>") +
                                                   kAgreementTitle + "</title></head><body><h1>" + kAgreementTitle +
                                                   "</h1><p>欢迎使用墨灵舍。</p></body></html>",
                                               {}};
                });
  // Every other route of the page is a form post.
  server_.route("POST", kPage, [weak](const LoopbackServer::Request& request) {
    auto state = weak.lock();
    if (!state) return LoopbackServer::Reply{503, "text/plain", "gone", {}};
    // The route name comes from the query and the fields from the body; for a repeated name the
    // first value is kept in both.
    std::string route = formFields(request.query, RepeatedField::KeepFirst)["r"];
    std::lock_guard lock(state->mutex);
    auto fields = formFields(request.body, RepeatedField::KeepFirst);
    state->received.push_back({route, fields});
    // A queued body replaces the whole answer, so nothing else changes: no user is added and no
    // WeChat code is used up. Each one serves a single request.
    if (auto q = state->queued.find(route); q != state->queued.end() && !q->second.empty()) {
      LoopbackServer::Reply r;
      r.contentType = "application/json; charset=utf-8";
      r.body = q->second.front();
      q->second.erase(q->second.begin());
      return r;
    }
    return json(state->answer(route, fields));
  });
  server_.route("GET", kTokenCheck, [weak](const LoopbackServer::Request& request) {
    auto state = weak.lock();
    if (!state) return LoopbackServer::Reply{503, "text/plain", "gone", {}};
    auto query = formFields(request.query, RepeatedField::KeepFirst);
    std::lock_guard lock(state->mutex);
    state->received.push_back({"check-token-id", query});
    // An empty token matches nobody. Looking up a missing key adds an empty entry to query, but
    // the log already has its own copy.
    for (const auto& u : state->users)
      if (!query["tokenId"].empty() && u.tokenId == query["tokenId"])
        return json({{"errorCode", 0}, {"result", {{"tokenId", u.tokenId}, {"userId", u.id}}}});
    return json({{"errorCode", 1}, {"result", nullptr}});
  });
}

std::string AccountService::baseUrl() const { return server_.baseUrl() + "/"; }

// Returns the new user's token, so a caller can go on as that user without signing in.
std::string AccountService::addUser(const std::string& mobile, const std::string& nickname,
                                    const std::string& password) {
  std::lock_guard lock(state_->mutex);
  return state_->add(mobile, nickname, password).tokenId;
}

void AccountService::setAuthcode(const std::string& code) {
  std::lock_guard lock(state_->mutex);
  state_->authcode = code;
}

// Adding the same code again replaces its entry. A mobile that matches no user leads to
// registration, just as an empty one does.
void AccountService::addWeChatCode(const std::string& code, const std::string& mobile,
                                   const std::string& proposedNickname) {
  std::lock_guard lock(state_->mutex);
  state_->weChatCodes[code] = {mobile, proposedNickname};
}

// Takes the body as it is, without parsing it, so it can also be text that is not JSON. Only form
// posts look at the queue.
void AccountService::replyNext(const std::string& route, const std::string& body) {
  std::lock_guard lock(state_->mutex);
  state_->queued[route].push_back(body);
}

std::vector<AccountService::Received> AccountService::received() const {
  std::lock_guard lock(state_->mutex);
  return state_->received;
}

// Works on the copy returned by received(), which takes the lock itself. Locking here as well
// would block, since std::mutex is not recursive.
std::vector<AccountService::Received> AccountService::received(const std::string& route) const {
  std::vector<Received> out;
  for (auto& r : received())
    if (r.route == route) out.push_back(r);
  return out;
}

// Returns a copy, so the caller can read it while requests go on changing the list.
std::vector<AccountService::User> AccountService::users() const {
  std::lock_guard lock(state_->mutex);
  return state_->users;
}

bool AccountService::knowsToken(const std::string& tokenId) const {
  std::lock_guard lock(state_->mutex);
  for (const auto& u : state_->users)
    if (u.tokenId == tokenId) return true;
  return false;
}

}  // namespace tools
