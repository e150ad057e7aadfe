/*
 * Sends real HTTP requests to a loopback server and checks what the wrapper puts on the wire and
 * which callback it answers with. Routes either verify the request or echo parts of it back as
 * JSON, so that most checks can be made on the Outcome the callbacks fill. Requests finish through
 * the main run loop, hence a test starts a request, runs the loop with waitFor and only then reads
 * the Outcome. The cookie store and the limits are shared by all requests, and the fixture resets
 * both around each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShellHttpFixture.h"
#include "platform/native/CookieStore.h"
#include "platform/runtime/HttpClient.h"
#include "shell/app/WRTRequestManager.h"

using kestrova::shell::HttpExchange;
using kestrova::shell::RequestError;
using kestrova::shell::WRTRequestManager;
using platform::Value;
using tools::LoopbackServer;

namespace {

class WRTRequestManagerTest : public ShellHttpFixture {};

// The content type is one the wrapper accepts, so a reply built here can fail only by its status,
// its size or a body that doesn't parse.
LoopbackServer::Reply json(const std::string& body, int status = 200) {
  LoopbackServer::Reply r;
  r.status = status;
  r.contentType = "application/json";
  r.body = body;
  return r;
}

using Sender = void (*)(const std::string&, const Value&, WRTRequestManager::Success, WRTRequestManager::Failure);

}  // namespace

TEST_F(WRTRequestManagerTest, FormPostsSendTheirParametersAsAFormBody) {
  server.route("POST", "/mobile.php", [](const LoopbackServer::Request& req) {
    // Spaces become %20 rather than "+", "&" and "=" inside a value are escaped, other text goes
    // as UTF-8 bytes and the number as its digits. The order of the map is kept, and the query
    // already in the URL stays as it is.
    if (req.header("Content-Type") != "application/x-www-form-urlencoded" || req.query != "r=user/do-login" ||
        req.body != "mobile=138%2000&password=a%26b%3Dc&nickname=%E5%B0%8F%E6%98%8E&deviceId=42") {
      // The 400 turns a wrong request into a failure, which the test sees as a missing value.
      return json(R"({"code":"1","msg":"bad request"})", 400);
    }
    return json(R"({"code":"0","data":{"tokenId":"t","nickname":"小明"}})");
  });
  Value params = Value::map({{"mobile", "138 00"}, {"password", "a&b=c"}, {"nickname", "小明"}, {"deviceId", 42}});
  // Both functions must send the same form body, even the one with Json in its name.
  for (Sender send : {&WRTRequestManager::post, &WRTRequestManager::postWithJsonDict}) {
    Outcome o;
    send(url("/mobile.php?r=user/do-login"), params, successInto(o), failureInto(o));
    // Callers may rely on this order: the callbacks run in a later turn of the loop, after the
    // sending function has returned.
    EXPECT_EQ(o.calls, 0) << "nothing is delivered inside the call";
    waitFor(o);
    EXPECT_EQ(o.calls, 1);
    ASSERT_TRUE(o.value) << (o.error ? o.error->message : "");
    EXPECT_EQ(o.value->get("code").toString(), "0");
    EXPECT_EQ(o.value->get("data").get("nickname").toString(), "小明");
  }
}

TEST_F(WRTRequestManagerTest, JsonPostsSendAJsonBodyOrNoBodyAtAll) {
  server.route("POST", "/share", [](const LoopbackServer::Request& req) {
    if (req.body.empty()) {
      // Tells a request with neither body nor type from one that announces a type for an empty
      // body.
      return json(req.hasHeader("Content-Type") ? R"({"body":"typed"})" : R"({"body":"none"})");
    }
    if (req.header("Content-Type") != "application/json") return json("{}", 415);
    Value sent = Value::fromJson(req.body);
    return json(R"({"body":"json","token":")" + sent.get("token").toString() + "\"}");
  });
  struct Case {
    Value params;
    // Undefined and null parameters are treated alike: neither is sent as the JSON text "null".
    std::string expected;
  } cases[] = {{Value(), "none"}, {Value::null(), "none"}, {Value::map({{"token", "abc"}}), "json"}};
  for (const auto& c : cases) {
    Outcome o;
    WRTRequestManager::postWithJson(url("/share?act=videoReady"), c.params, successInto(o), failureInto(o));
    waitFor(o);
    ASSERT_TRUE(o.value) << (o.error ? o.error->message : "");
    EXPECT_EQ(o.value->get("body").toString(), c.expected);
  }
  // The JSON case stands last in the table, so the last request holds its body; the text is
  // compared exactly, without spaces.
  ASSERT_EQ(server.requests().back().body, R"({"token":"abc"})");
}

TEST_F(WRTRequestManagerTest, GetsAppendTheirParametersToTheQuery) {
  server.route("GET", "/sso-api/check-token-id", [](const LoopbackServer::Request& req) {
    return json(R"({"query":")" + req.query + "\"}");
  });
  struct Case {
    std::string path;
    Value params;
    // An escaped query must pass through untouched, since escaping "%2B" again would give "%252B".
    // New parameters follow "?" when the URL has no query and "&" when it has one.
    std::string query;
  } cases[] = {
      {"/sso-api/check-token-id?token_id=a%2Bb", Value(), "token_id=a%2Bb"},
      {"/sso-api/check-token-id", Value::map({{"token_id", "a b"}}), "token_id=a%20b"},
      {"/sso-api/check-token-id?x=1", Value::map({{"y", "2"}}), "x=1&y=2"},
  };
  for (const auto& c : cases) {
    Outcome o;
    WRTRequestManager::getWithJson(url(c.path), c.params, successInto(o), failureInto(o));
    waitFor(o);
    ASSERT_TRUE(o.value) << c.path;
    EXPECT_EQ(o.value->get("query").toString(), c.query);
  }
}

// Success needs a status from 200 to 299, a JSON or JavaScript type and a body that parses. The
// type is matched without regard to case or to a charset after it. An empty body or a single space
// succeeds without an object, while two spaces fail as unparsable. An empty 304 is still a failure
// by status.
TEST_F(WRTRequestManagerTest, RepliesCountAsSuccessOnlyByStatusContentTypeAndBody) {
  struct Case {
    int status;
    std::string contentType;
    std::string body;
    bool success;
    // Rows that expect success leave this at its default, and it is not compared for them.
    RequestError::Kind kind;  // of a failure
    bool hasObject;           // of a success
  } cases[] = {
      {200, "application/json", R"({"a":1})", true, {}, true},
      {201, "application/json; charset=utf-8", R"([1,2])", true, {}, true},
      {299, "text/json", R"({"a":1})", true, {}, true},
      {200, "text/javascript", R"({"a":1})", true, {}, true},
      {200, "Application/JSON", R"({"a":1})", true, {}, true},
      {200, "application/json", "", true, {}, false},
      {200, "application/json", " ", true, {}, false},
      {200, "text/html", R"({"a":1})", false, RequestError::Kind::ContentType, false},
      {200, "text/plain", R"({"a":1})", false, RequestError::Kind::ContentType, false},
      {200, "application/json", "not json", false, RequestError::Kind::Parse, false},
      {200, "application/json", "  ", false, RequestError::Kind::Parse, false},
      {404, "application/json", R"({"a":1})", false, RequestError::Kind::Status, false},
      {500, "application/json", R"({"a":1})", false, RequestError::Kind::Status, false},
      {304, "application/json", "", false, RequestError::Kind::Status, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    std::string path = "/case" + std::to_string(n++);
    // The case is captured by copy because the server keeps the route until TearDown, when the
    // table is already gone.
    server.route("", path, [c](const LoopbackServer::Request&) {
      LoopbackServer::Reply r;
      r.status = c.status;
      r.contentType = c.contentType;
      r.body = c.body;
      return r;
    });
    Outcome o;
    WRTRequestManager::getWithJson(url(path), Value(), successInto(o), failureInto(o));
    waitFor(o);
    EXPECT_EQ(o.calls, 1) << path;
    EXPECT_EQ(o.value.has_value(), c.success) << path;
    if (c.success && o.value) {
      // A success without an object hands over an undefined value, so the callback still runs
      // once.
      EXPECT_EQ(!o.value->isUndefined(), c.hasObject) << path;
    }
    if (!c.success && o.error) {
      EXPECT_EQ(o.error->kind, c.kind) << path << ": " << o.error->message;
      EXPECT_EQ(o.error->statusCode, c.status) << path;
    }
  }
}

TEST_F(WRTRequestManagerTest, TransportFailuresDeadlinesAndOversizedRepliesReachTheFailureBlock) {
  // The short idle limit ends the stalled request, and the small size limit lets a reply of a few
  // kilobytes count as too large.
  HttpExchange::limits().idleTimeoutMs = 300;
  HttpExchange::limits().maxReplyBytes = 1024;
  server.setFault("/stall", LoopbackServer::Fault::Stall);
  server.setFault("/cut", LoopbackServer::Fault::Truncate);
  server.setFault("/reset", LoopbackServer::Fault::Reset);
  // The body is a valid empty array of 4098 bytes with an accepted type and status, so only the
  // 1024 byte limit can make it fail.
  server.route("GET", "/big", [](const LoopbackServer::Request&) { return json("[" + std::string(4096, ' ') + "]"); });
  // Starting and stopping a second server yields a URL whose port was real but no longer has a
  // listener.
  tools::LoopbackServer gone;
  gone.start();
  std::string closedUrl = gone.baseUrl() + "/x";
  gone.stop();
  for (std::string target : {url("/stall"), url("/big"), url("/cut"), url("/reset"), closedUrl,
                             std::string("ftp://127.0.0.1/x"), std::string("not a url")}) {
    Outcome o;
    WRTRequestManager::getWithJson(target, Value(), successInto(o), failureInto(o));
    waitFor(o);
    EXPECT_EQ(o.calls, 1) << target;
    ASSERT_TRUE(o.error) << target;
    // A URL that can't be loaded at all is reported the same way as a broken connection, through
    // the callback and not by a throw.
    EXPECT_EQ(o.error->kind, RequestError::Kind::Transport) << target;
    EXPECT_FALSE(o.error->message.empty());
  }
}

TEST_F(WRTRequestManagerTest, AbsentCallbacksDropTheirOutcomeAndGoneOwnersAreNotCalled) {
  server.route("GET", "/ok", [](const LoopbackServer::Request&) { return json("{}"); });
  server.route("GET", "/bad", [](const LoopbackServer::Request&) { return json("{}", 500); });
  WRTRequestManager::getWithJson(url("/ok"), Value(), {}, {});
  WRTRequestManager::getWithJson(url("/bad"), Value(), {}, {});
  Outcome o;
  {
    // The owner dies at the end of this block, before the loop runs, so the reply arrives when the
    // callback's owner is gone.
    auto shortLived = std::make_shared<int>(0);
    WRTRequestManager::Success success = platform::callable_fn(shortLived, [&o](const Value&) { ++o.calls; });
    WRTRequestManager::getWithJson(url("/ok"), Value(), success, {});
  }
  // All three requests must first have reached the server, then the client must be idle, and one
  // more turn gives any queued callback its chance. Checking the count earlier would pass without
  // proving anything.
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return server.countRequests("/") == 3; }));
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return platform::HttpClient::instance().activeCount() == 0; }));
  platform::RunLoop::main().advance(0);
  EXPECT_EQ(o.calls, 0);
}

TEST_F(WRTRequestManagerTest, RequestsCarryTheCookiesOfTheirSiteOnly) {
  server.route("GET", "/mobile", [](const LoopbackServer::Request& req) {
    return json(R"({"cookie":")" + req.header("Cookie") + "\"}");
  });
  platform::native::Cookie c;
  c.name = "qor_sso_t";
  c.value = "tok";
  c.domain = "127.0.0.1";
  c.path = "/";
  platform::native::CookieStore::shared().setCookie(c);
  // The value stays "tok", so if this cookie were sent too, the echoed header would also hold
  // "elsewhere=tok".
  c.name = "elsewhere";
  c.domain = ".example.com";
  platform::native::CookieStore::shared().setCookie(c);
  Outcome o;
  WRTRequestManager::getWithJson(url("/mobile"), Value(), successInto(o), failureInto(o));
  waitFor(o);
  ASSERT_TRUE(o.value);
  EXPECT_EQ(o.value->get("cookie").toString(), "qor_sso_t=tok");
}

TEST_F(WRTRequestManagerTest, TheCookiesARepliesSetsAreStoredForItsSiteOnly) {
  server.route("GET", "/login", [](const LoopbackServer::Request&) {
    auto reply = json(R"({"code":"0"})");
    reply.headers.push_back({"Set-Cookie", "sid=abc; Path=/; Max-Age=3600"});
    reply.headers.push_back({"Set-Cookie", "foreign=1; Domain=example.com"});
    return reply;
  });
  server.route("GET", "/again", [](const LoopbackServer::Request& req) {
    return json(R"({"cookie":")" + req.header("Cookie") + "\"}");
  });
  Outcome o;
  WRTRequestManager::getWithJson(url("/login"), Value(), successInto(o), failureInto(o));
  waitFor(o);
  auto held = platform::native::CookieStore::shared().cookies();
  ASSERT_EQ(held.size(), 1u) << "the cookie of another site is dropped";
  EXPECT_EQ(held[0].name, "sid");
  EXPECT_EQ(held[0].domain, "127.0.0.1");
  Outcome again;
  // The second request shows that the stored cookie is sent back, by name and value only, without
  // its attributes.
  WRTRequestManager::getWithJson(url("/again"), Value(), successInto(again), failureInto(again));
  waitFor(again);
  ASSERT_TRUE(again.value);
  EXPECT_EQ(again.value->get("cookie").toString(), "sid=abc");
}

TEST_F(WRTRequestManagerTest, NoTokenOrPasswordReachesTheLog) {
  std::vector<std::string> lines;
  auto previous = platform::setTraceSink([&lines](const std::string& line) { lines.push_back(line); });
  HttpExchange::limits().idleTimeoutMs = 300;
  server.setFault("/stall", LoopbackServer::Fault::Stall);
  server.route("POST", "/garbled", [](const LoopbackServer::Request&) {
    // The JSON breaks off right after the token, so parsing fails with the secret in the text, and
    // the error message must not quote it.
    return json(R"({"code":"0","data":{"tokenId":"SECRET-TOKEN")");
  });
  // The vector gets its full size at once, because the callbacks hold references to its elements
  // and growth would move them.
  std::vector<Outcome> outcomes(3);
  WRTRequestManager::getWithJson(url("/stall?token_id=SECRET-TOKEN"), Value(), successInto(outcomes[0]),
                                 failureInto(outcomes[0]));
  WRTRequestManager::postWithJsonDict(url("/garbled"), Value::map({{"password", "SECRET-PASSWORD"}}),
                                      successInto(outcomes[1]), failureInto(outcomes[1]));
  WRTRequestManager::postWithJson(url("/stall"), Value::map({{"token", "SECRET-TOKEN"}}), successInto(outcomes[2]),
                                  failureInto(outcomes[2]));
  for (auto& o : outcomes) waitFor(o);
  // The sink refers to the local lines, so the previous one is put back before an ASSERT can leave
  // the test early.
  platform::setTraceSink(previous);
  for (auto& o : outcomes) {
    ASSERT_TRUE(o.error);
    EXPECT_EQ(o.error->message.find("SECRET"), std::string::npos) << o.error->message;
  }
  // Without any logged line the search below would pass without having checked anything.
  EXPECT_FALSE(lines.empty()) << "the stalled loads were logged";
  for (const auto& line : lines) EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
}
