#pragma once
// One HTTP cookie as the cookie store keeps it. A cookie is named by its
// name, domain and path together; a domain written with a leading dot holds
// for that domain and all its sub-domains, one without for that host only.
// expires is in unix seconds; none makes a session cookie.

#include <optional>
#include <string>

namespace platform::native {

struct Cookie {
  std::string name, value, domain, path;
  bool secure = false, httpOnly = false;
  std::optional<double> expires; /* unix seconds */

  bool operator==(const Cookie&) const = default;
};

}  // namespace platform::native
