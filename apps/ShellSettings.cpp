/*
 * Spreads one set of service addresses over the shell's account, community and home settings, and
 * returns the reason for a refusal or an empty string on success. The account settings come first
 * and can refuse; then the token rule is applied to the other addresses. The community and home
 * settings are written only after both have passed.
 */
#include "apps/ShellSettings.h"

#include "platform/runtime/UrlOrigin.h"
#include "shell/account/AccountSettings.h"
#include "shell/app/ServiceAddress.h"
#include "shell/home/HomeSettings.h"
#include "shell/web/CommunitySettings.h"

namespace host {

namespace {

// Drops all closing slashes, not just one: "site//" becomes "site", and "/" becomes empty.
std::string withoutClosingSlash(std::string address) {
  while (!address.empty() && address.back() == '/') address.pop_back();
  return address;
}

}  // namespace

std::string ShellSettings::install(const platform::sdk::ServiceSettings& services, bool allowPlainHttp) {
  kestrova::shell::AccountSettings accounts;
  accounts.accountServiceUrl = services.accountServiceUrl;
  accounts.weChatAppId = services.wechatAppId;
  accounts.weChatAppSecret = services.wechatAppSecret;
  accounts.allowPlainHttp = allowPlainHttp;
  std::string refused = kestrova::shell::AccountSettings::install(accounts);
  if (!refused.empty()) return refused;
  // The site's share API and the upload service carry the login and upload
  // tokens: the account service's rule holds for them too.
  for (const auto& [name, address] : {std::pair<std::string, std::string>{"the community site", services.communityBaseUrl},
                                      {"the upload service", services.uploadUrl}}) {
    // An empty address is passed over, so a service left unset does not cause a refusal.
    if (!address.empty() && !kestrova::shell::ServiceAddress::carriesTokensSafely(address, allowPlainHttp))
      return name + " must be reached over https";
  }

  auto& community = kestrova::shell::CommunitySettings::shared();
  community.siteBaseUrl = services.communityBaseUrl;
  community.parentDomain = services.communityParentDomain;
  if (community.parentDomain.empty()) {
    // An address that yields no origin leaves the parent domain empty; a domain given explicitly
    // is kept.
    if (auto origin = platform::UrlOrigin::of(services.communityBaseUrl)) community.parentDomain = origin->host();
  }
  community.serviceHosts = services.serviceHosts;
  community.allowPlainHttp = allowPlainHttp;

  auto& home = kestrova::shell::HomeSettings::shared();
  home.siteBaseAddress = withoutClosingSlash(services.communityBaseUrl);
  home.accountServiceBaseAddress = withoutClosingSlash(services.accountServiceUrl);
  return {};
}

}  // namespace host
