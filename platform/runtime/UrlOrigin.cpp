#include "platform/runtime/UrlOrigin.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>

namespace platform {

namespace {
// Copies one part and frees libcurl's buffer; a missing part gives an empty string, which of()
// refuses.
std::string part(CURLU* u, CURLUPart which, unsigned flags = 0) {
  char* text = nullptr;
  std::string out;
  if (curl_url_get(u, which, &text, flags) == CURLUE_OK && text) out = text;
  curl_free(text);
  return out;
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}
}  // namespace

std::optional<UrlOrigin> UrlOrigin::of(const std::string& url) {
  CURLU* u = curl_url();
  if (!u) return std::nullopt;
  std::optional<UrlOrigin> out;
  // The flag lets libcurl parse schemes it cannot transfer; the check below then turns them away.
  if (curl_url_set(u, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
    std::string scheme = lower(part(u, CURLUPART_SCHEME));
    std::string host = lower(part(u, CURLUPART_HOST));
    std::string port = part(u, CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if ((scheme == "http" || scheme == "https") && !host.empty() && !port.empty()) {
      char* end = nullptr;
      long number = std::strtol(port.c_str(), &end, 10);
      if (end && *end == '\0' && number > 0 && number < 65536)
        out = UrlOrigin(std::move(scheme), std::move(host), static_cast<int>(number));
    }
  }
  curl_url_cleanup(u);
  return out;
}

bool UrlOrigin::same(const std::string& a, const std::string& b) {
  auto first = of(a);
  // Testing the first result matters: two unusable URLs both give nullopt, and those would compare
  // equal.
  return first && first == of(b);
}

}  // namespace platform
