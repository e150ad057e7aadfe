#pragma once
// Cookies between the cookie store's form and the HTTP library's that the
// page engine uses: both ways, and a "Set-Cookie" header value of a reply
// to a URL read as the web reads it (attributes, Max-Age and Expires, a
// domain the URL's host must belong to, the URL's path when none is given);
// none when the header is malformed or names another site.

#include <optional>
#include <string>

#include "platform/native/Cookie.h"

typedef struct _SoupCookie SoupCookie;

namespace platform::native {

class SoupCookies {
 public:
  static Cookie fromSoup(SoupCookie* cookie);
  // A new cookie of the library's, for the caller to free (soup_cookie_free).
  static SoupCookie* toSoup(const Cookie& cookie);
  static std::optional<Cookie> fromSetCookie(const std::string& header, const std::string& url);
};

}  // namespace platform::native
