#include <gtest/gtest.h>

#include "shell/account/AccountRequest.h"
#include "shell/account/tests/AccountFixture.h"

using namespace kestrova::shell;
using platform::Value;

namespace {

// The stand-in's account service checks what it receives and answers as
// the clients expect.
class AccountServiceTest : public AccountFixture {
 protected:
  // With withDevice the request goes through AccountRequest::post; without it the same parameters
  // go straight to WRTRequestManager, so no device id is added. The callbacks write to locals by
  // reference, so one of them must have run before this returns. After a transport failure the
  // reply is still a default Value.
  Value post(const std::string& route, Value params, bool withDevice = true) {
    bool done = false;
    Value reply;
    auto success = platform::callable_fn<void(const Value&)>(owner.get(), [&](const Value& v) {
      reply = v;
      done = true;
    });
    auto failure = platform::callable_fn<void(const RequestError&)>(owner.get(), [&](const RequestError&) { done = true; });
    if (withDevice) {
      AccountRequest::post(route, params, success, failure);
    } else {
      WRTRequestManager::postWithJsonDict(AccountSettings::current().routeUrl(route), params, success, failure);
    }
    EXPECT_TRUE(until([&] { return done; }));
    return reply;
  }
  // Takes a complete URL with its query, because the token check has an address of its own and is
  // not built by routeUrl(). It waits and reports failure as post() does.
  Value get(const std::string& url) {
    bool done = false;
    Value reply;
    WRTRequestManager::getWithJson(url, Value::map(),
                                   platform::callable_fn<void(const Value&)>(owner.get(), [&](const Value& v) {
                                     reply = v;
                                     done = true;
                                   }),
                                   platform::callable_fn<void(const RequestError&)>(
                                       owner.get(), [&](const RequestError&) { done = true; }));
    EXPECT_TRUE(until([&] { return done; }));
    return reply;
  }
};

TEST_F(AccountServiceTest, RequestsWithoutDeviceIdOrMembersAreRefused) {
  // Both members are present, so the missing device id alone causes the 400. The next request has
  // a device id but lacks members, and gets the same code.
  EXPECT_EQ(post("user/do-login", Value::map({{"loginName", Value("a")}, {"password", Value("b")}}), false)
                .get("code")
                .toString(),
            "400");
  EXPECT_EQ(post("user/do-register", Value::map({{"mobile", Value("13912345678")}})).get("code").toString(), "400");
  // A malformed number is answered with 102 rather than 400, so the forms can tell it from an
  // incomplete request.
  EXPECT_EQ(post("user/do-send-authcode", Value::map({{"mobile", Value("12345")}, {"count", Value("0")}}))
                .get("code")
                .toString(),
            "102");
  EXPECT_EQ(post("connect/wechat", Value::map({{"code", Value("unknown")}})).get("code").toString(), "300");
}

TEST_F(AccountServiceTest, TheTokenCheckKnowsTheTokensItIssued) {
  std::string token = accounts.addUser("13912345678", "ann", "secret1");
  // Both replies carry errorCode, so its presence says nothing about the token. The result
  // decides: a map for an issued token, null for an unknown one.
  Value known = get(AccountSettings::current().tokenCheckUrl() + "?json=1&tokenId=" + token);
  EXPECT_TRUE(known.has("errorCode"));
  EXPECT_TRUE(known.get("result").isMap());
  Value unknown = get(AccountSettings::current().tokenCheckUrl() + "?json=1&tokenId=nope");
  EXPECT_TRUE(unknown.has("errorCode"));
  EXPECT_TRUE(unknown.get("result").isNull());
}

}  // namespace
