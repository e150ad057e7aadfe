/*
 * Runs page addresses through QorCall::parse and checks three outcomes: not a call at all, a call
 * whose text is malformed, and a well-formed call with its method, argument and callback. An
 * argument or callback that cannot be accepted comes back empty, while the call itself stays well
 * formed. A second test covers the length limit.
 */
#include <gtest/gtest.h>

#include "shell/web/QorCall.h"

namespace kestrova::shell {
namespace {

struct ParseCase {
  const char* url;
  bool isCall;
  bool wellFormed;
  std::optional<std::string> method, argument, callback;
};

TEST(QorCallTest, ParsesThePageCallsOfTheCommunityPages) {
  const ParseCase cases[] = {
      {"http://example.com/a/b/c", false, false, {}, {}, {}},
      {"https://example.com/", false, false, {}, {}, {}},
      {"QOR://showToastText/x/cb", false, false, {}, {}, {}},  // the scheme test is exact
      {"qor://showToastText/%7B%22text%22%3A%22hi%22%7D/cb", true, true, "showToastText", R"({"text":"hi"})", "cb"},
      {"qor://m/a+b%2Bc/cb", true, true, "m", "a b+c", "cb"},
      {"qor://m/%E4%BD%A0%E5%A5%BD/page.answer", true, true, "m", "你好", "page.answer"},
      {"qor://m/x/cb/extra", true, true, "m", "x", "cb"},
      {"qor://m/x/cb//more/parts", true, true, "m", "x", "cb"},
      {"qor://m/x", true, false, {}, {}, {}},
      {"qor:m/x/cb", true, false, {}, {}, {}},
      {"qor://m//x/cb", true, false, {}, {}, {}},  // a raw "//" ends the call's text
      {"qor://m/%zz/cb", true, true, "m", std::nullopt, "cb"},
      {"qor://m/%FF%FE/cb", true, true, "m", std::nullopt, "cb"},  // no valid UTF-8
      {"qor://m/%C0%AF/cb", true, true, "m", std::nullopt, "cb"},  // overlong
      {"qor://m/x/%", true, true, "m", "x", std::nullopt},
      {"qor://m/x/alert(1)", true, true, "m", "x", std::nullopt},  // a callback is a name, never script
      {"qor://m/x/a.b.", true, true, "m", "x", std::nullopt},
      {"qor://m/x/1a", true, true, "m", "x", std::nullopt},
      {"qor://m/x/$a._b1", true, true, "m", "x", "$a._b1"},
      {"qor:///x/cb", true, true, "", "x", "cb"},
  };
  // An address outside the qor scheme ends its case at the first check, and a malformed call ends
  // after wellFormed, so the parts are compared just for well-formed calls. The ASSERT leaves the
  // whole test on a mismatch, which also keeps an empty result from being dereferenced.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto call = QorCall::parse(c.url);
    ASSERT_EQ(call.has_value(), c.isCall);
    if (!call) continue;
    EXPECT_EQ(call->wellFormed, c.wellFormed);
    if (!c.wellFormed) continue;
    EXPECT_EQ(call->method, c.method);
    EXPECT_EQ(call->argument, c.argument);
    EXPECT_EQ(call->callback, c.callback);
  }
}

TEST(QorCallTest, AnOverlongCallIsDropped) {
  // The 8 bytes before the argument and the 3 after it make the address kMaxUrlBytes + 11 long.
  const std::string url = "qor://m/" + std::string(QorCall::kMaxUrlBytes, 'a') + "/cb";
  auto call = QorCall::parse(url);
  ASSERT_TRUE(call);
  EXPECT_FALSE(call->wellFormed);
}

}  // namespace
}  // namespace kestrova::shell
