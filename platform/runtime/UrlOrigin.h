#pragma once
// The origin of an http(s) URL: its scheme, host and effective port (the
// scheme's default, 80 or 443, when the URL names none), compared as a
// whole. Two URLs share an origin only when all three are equal, so a
// credential meant for one service is never sent to another port or over
// the other scheme of the same host.

#include <optional>
#include <string>

namespace platform {

class UrlOrigin {
 public:
  // The origin of an absolute http or https URL; none for any other text.
  static std::optional<UrlOrigin> of(const std::string& url);
  // Whether both URLs are http(s) URLs of one origin.
  static bool same(const std::string& a, const std::string& b);

  const std::string& scheme() const { return scheme_; }  // "http" or "https"
  const std::string& host() const { return host_; }      // lower case
  int port() const { return port_; }

  bool operator==(const UrlOrigin& other) const = default;

 private:
  UrlOrigin(std::string scheme, std::string host, int port)
      : scheme_(std::move(scheme)), host_(std::move(host)), port_(port) {}

  std::string scheme_;
  std::string host_;
  int port_ = 0;
};

}  // namespace platform
