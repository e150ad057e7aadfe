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
// Addresses that pages hand to the shell to load (sub screens, comment
// pages, films) pass one check, acceptsPageAddress: an http(s) address of a
// service host or the site's domain; a refusal is logged.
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
  // Whether a page call may come from the page at url whose frames have shown
  // the documents of frameOrigins ("scheme://host[:port]", "null"): the page
  // is the site's and so is every frame's document. The page engine does not
  // say which frame made a call, so one frame of another origin in the page
  // is enough to refuse every call.
  bool mayCall(const std::string& url, const std::vector<std::string>& frameOrigins) const;
  // Whether the login cookies are Secure: always, except for a site of
  // plain http that is allowed (the loopback stand-in), which a Secure
  // cookie would never reach.
  bool loginCookiesSecure() const;
  // Whether url is an http(s) address on a service host (or the site's domain).
  bool isServiceUrl(const std::string& url) const;
  // isServiceUrl, with a log line naming `use` when the address is refused
  // (the address itself is not logged: it may carry a token).
  bool acceptsPageAddress(const std::string& url, const std::string& use) const;
  // Whether host is domain or one of its sub-domains (case-insensitive).
  static bool hostWithin(const std::string& host, const std::string& domain);
};

}  // namespace kestrova::shell
