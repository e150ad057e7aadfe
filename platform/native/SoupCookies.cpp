/*
 * Converts cookies between libsoup's type and the program's own, and reads a Set-Cookie header by
 * letting libsoup parse it first.
 */
#include "platform/native/SoupCookies.h"

#include <libsoup/soup.h>

namespace platform::native {

Cookie SoupCookies::fromSoup(SoupCookie* c) {
  Cookie out;
  // The getters may return null, which a std::string cannot be built from, so text falls back to
  // empty and the path to "/".
  out.name = soup_cookie_get_name(c) ? soup_cookie_get_name(c) : "";
  out.value = soup_cookie_get_value(c) ? soup_cookie_get_value(c) : "";
  out.domain = soup_cookie_get_domain(c) ? soup_cookie_get_domain(c) : "";
  out.path = soup_cookie_get_path(c) ? soup_cookie_get_path(c) : "/";
  out.secure = soup_cookie_get_secure(c);
  out.httpOnly = soup_cookie_get_http_only(c);
  if (GDateTime* e = soup_cookie_get_expires(c)) out.expires = static_cast<double>(g_date_time_to_unix(e));
  return out;
}

// The caller owns the returned cookie and frees it with soup_cookie_free.
SoupCookie* SoupCookies::toSoup(const Cookie& c) {
  // A max age of -1 makes a session cookie, which it stays unless an expiry is set below.
  SoupCookie* s = soup_cookie_new(c.name.c_str(), c.value.c_str(), c.domain.c_str(),
                                  c.path.empty() ? "/" : c.path.c_str(), -1);
  soup_cookie_set_secure(s, c.secure);
  soup_cookie_set_http_only(s, c.httpOnly);
  if (c.expires) {
    GDateTime* e = g_date_time_new_from_unix_utc(static_cast<gint64>(*c.expires));
    soup_cookie_set_expires(s, e);
    // The cookie keeps its own reference to the date, so this one is released.
    g_date_time_unref(e);
  }
  return s;
}

std::optional<Cookie> SoupCookies::fromSetCookie(const std::string& header, const std::string& url) {
  GUri* origin = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!origin) return std::nullopt;
  // The origin supplies the domain and path when the header names none, and a domain that does not
  // fit it makes the parse fail.
  SoupCookie* parsed = soup_cookie_parse(header.c_str(), origin);
  g_uri_unref(origin);
  if (!parsed) return std::nullopt;
  Cookie out = fromSoup(parsed);
  soup_cookie_free(parsed);
  if (out.name.empty() || out.domain.empty()) return std::nullopt;
  return out;
}

}  // namespace platform::native
