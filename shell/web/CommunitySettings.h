#pragma once
// Which pages and addresses the shell's web pages trust, set by the host
// from its settings (never built into the code):
//   parentDomain    the community site's parent domain: the login cookies'
//                   domain and the test of which pages may make page calls
//                   (a host equal to it or ending in "." + it)
//   serviceHosts    the hosts film addresses handed over by pages may name
//                   (the site's own domain counts too)
//   siteBaseUrl     the community site's base address (its share API)
//   allowPlainHttp  lets pages of plain http make page calls (tests with the
//                   loopback stand-in only); otherwise only https pages may
// Empty settings trust nothing. One instance for the process; reset() puts
// the defaults back (tests). Main thread only.

#include <string>
#include <vector>

namespace kestrova::shell {

class CommunitySettings {
 public:
  static CommunitySettings& shared();
  static void reset();

  std::string parentDomain;
  std::string siteBaseUrl;
  std::vector<std::string> serviceHosts;
  bool allowPlainHttp = false;

  // Whether the page at url belongs to the community site and may call the shell.
  bool isSitePage(const std::string& url) const;
  // Whether url is an http(s) address on a service host (or the site's domain).
  bool isServiceUrl(const std::string& url) const;
  // Whether host is domain or one of its sub-domains (case-insensitive).
  static bool hostWithin(const std::string& host, const std::string& domain);
};

}  // namespace kestrova::shell
