/*
 * Decides which web addresses belong to the community site or its service hosts. The checks parse
 * an address into its origin and pass the host to hostWithin(), so an address that cannot be
 * parsed is refused.
 */
#include "shell/web/CommunitySettings.h"

#include <algorithm>
#include <cctype>

#include "platform/core/RunLoop.h"
#include "platform/runtime/UrlOrigin.h"

namespace kestrova::shell {

namespace {

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

CommunitySettings& CommunitySettings::shared() {
  static CommunitySettings settings;
  return settings;
}

// Assigns over the one object, so references from shared() stay valid and see the defaults.
void CommunitySettings::reset() { shared() = CommunitySettings{}; }

bool CommunitySettings::hostWithin(const std::string& host, const std::string& domain) {
  std::string d = lower(domain);
  while (!d.empty() && d.front() == '.') d.erase(d.begin());
  if (d.empty() || host.empty()) return false;
  const std::string h = lower(host);
  if (h == d) return true;
  return h.size() > d.size() + 1 && h.compare(h.size() - d.size(), d.size(), d) == 0 &&
         h[h.size() - d.size() - 1] == '.';
}

bool CommunitySettings::isSitePage(const std::string& url) const {
  auto origin = platform::UrlOrigin::of(url);
  if (!origin) return false;
  if (origin->scheme() != "https" && !(allowPlainHttp && origin->scheme() == "http")) return false;
  return hostWithin(origin->host(), parentDomain);
}

bool CommunitySettings::mayCall(const std::string& url, const std::vector<std::string>& frameOrigins) const {
  if (!isSitePage(url)) return false;
  // An origin has no path, so "/" completes it to an address. With no frames, the page's address
  // alone decides.
  return std::all_of(frameOrigins.begin(), frameOrigins.end(),
                     [&](const std::string& origin) { return isSitePage(origin + "/"); });
}

// False only when plain http is allowed and the site uses it; an unparsable site address gives
// true.
bool CommunitySettings::loginCookiesSecure() const {
  auto origin = platform::UrlOrigin::of(siteBaseUrl);
  return !(allowPlainHttp && origin && origin->scheme() == "http");
}

bool CommunitySettings::acceptsPageAddress(const std::string& url, const std::string& use) const {
  if (isServiceUrl(url)) return true;
  platform::trace(use + " refused: not an http(s) address of the site or a service host");
  return false;
}

bool CommunitySettings::isServiceUrl(const std::string& url) const {
  auto origin = platform::UrlOrigin::of(url);
  if (!origin) return false;
  if (hostWithin(origin->host(), parentDomain)) return true;
  return std::any_of(serviceHosts.begin(), serviceHosts.end(),
                     [&](const std::string& h) { return hostWithin(origin->host(), h); });
}

}  // namespace kestrova::shell
