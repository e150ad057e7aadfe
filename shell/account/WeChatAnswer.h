#pragma once
// WeChat's answer to a sign-in request, read from the callback URL
// "<app id>://oauth?<query>": the piece after the scheme up to a further
// "//" is split at "?" into the host part, which must be "oauth", and the
// query; the query's "&"-separated "name=value" parameters give "code" and
// "state" by name (the first of each). Nothing for a URL of another
// scheme, another host part, no query, or a missing or empty code or state.

#include <optional>
#include <string>

namespace kestrova::shell {

class WeChatAnswer {
 public:
  std::string code;
  std::string state;

  [[nodiscard]] static std::optional<WeChatAnswer> parse(const std::string& url, const std::string& appId);
};

}  // namespace kestrova::shell
