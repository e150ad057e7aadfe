/*
 * Checks a callback URL and cuts the code and state out of it by plain string search; the values
 * are returned as written, without percent-decoding.
 */
#include "shell/account/WeChatAnswer.h"

namespace kestrova::shell {

std::optional<WeChatAnswer> WeChatAnswer::parse(const std::string& url, const std::string& appId) {
  const std::string scheme = appId + "://";
  if (appId.empty() || url.rfind(scheme, 0) != 0) return std::nullopt;
  std::string rest = url.substr(scheme.size());
  if (size_t end = rest.find("//"); end != std::string::npos) rest.resize(end);
  const size_t q = rest.find('?');
  if (q == std::string::npos || rest.compare(0, q, "oauth") != 0 || q != 5) return std::nullopt;
  WeChatAnswer answer;
  bool haveCode = false, haveState = false;
  const std::string query = rest.substr(q + 1);
  size_t start = 0;
  while (start <= query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    const std::string pair = query.substr(start, end - start);
    if (size_t eq = pair.find('='); eq != std::string::npos) {
      const std::string name = pair.substr(0, eq);
      if (name == "code" && !haveCode) {
        answer.code = pair.substr(eq + 1);
        haveCode = true;
      } else if (name == "state" && !haveState) {
        answer.state = pair.substr(eq + 1);
        haveState = true;
      }
    }
    // Steps past the "&". For "code=a&state=b", 14 long, start goes 0, 7, 15 and the loop ends.
    start = end + 1;
  }
  if (answer.code.empty() || answer.state.empty()) return std::nullopt;
  return answer;
}

}  // namespace kestrova::shell
