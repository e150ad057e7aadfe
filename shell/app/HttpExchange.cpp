/*
 * Sends one request through the platform's HTTP client and gathers its outcome. send() puts the
 * limits and the stored cookies on the request, then starts it with two handlers that share one
 * Reply: the status handler fills in the head and stores new cookies, the final one adds the body
 * and calls done. A cookie store that throws is traced and doesn't stop the exchange.
 */
#include "shell/app/HttpExchange.h"

#include <algorithm>
#include <memory>

#include "platform/core/ProcessWide.h"
#include "platform/core/RunLoop.h"
#include "platform/native/CookieStore.h"
#include "platform/runtime/HttpClient.h"

namespace kestrova::shell {

namespace {

// " Text/HTML ; charset=utf-8" becomes "text/html". Without a semicolon the whole value is used,
// and a blank value gives "".
std::string mediaType(const std::string& value) {
  std::string type = value.substr(0, value.find(';'));
  auto notBlank = [](unsigned char c) { return !std::isspace(c); };
  type.erase(type.begin(), std::find_if(type.begin(), type.end(), notBlank));
  type.erase(std::find_if(type.rbegin(), type.rend(), notBlank).base(), type.end());
  std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return type;
}

// Header names compare without regard to case. Both ranges have an end, so names of different
// length are never equal.
bool sameName(const std::string& a, const char* b) {
  return std::equal(a.begin(), a.end(), b, b + std::char_traits<char>::length(b),
                    [](char x, char y) { return std::tolower((unsigned char)x) == std::tolower((unsigned char)y); });
}

}  // namespace

HttpExchange::Limits& HttpExchange::limits() {
  static Limits limits;
  // Registered once, on the first call. The reset assigns to the same object, so references handed
  // out earlier stay valid.
  static const bool registered = platform::ProcessWide::registerReset("HttpExchange limits", [] { limits = Limits(); });
  (void)registered;
  return limits;
}

void HttpExchange::resetLimits() { limits() = Limits(); }

std::string HttpExchange::percentEncode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += char(c);
    } else {
      out += '%';
      // The high four bits, then the low four: a space (0x20) becomes "%20", not "+", and a UTF-8
      // character is escaped byte by byte. The unsigned type keeps the index within 0 to 15.
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// {"a", "1 2"} and {"b", ""} give "a=1%202&b=": a pair with an empty value keeps its place.
std::string HttpExchange::formEncode(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string out;
  for (const auto& [k, v] : pairs) {
    if (!out.empty()) out += '&';
    out += percentEncode(k) + "=" + percentEncode(v);
  }
  return out;
}

void HttpExchange::send(platform::URLRequest request, Done done) {
  const Limits& l = limits();
  request.connectTimeout = l.connectTimeoutMs;
  request.idleTimeout = l.idleTimeoutMs;
  request.totalTimeout = l.totalTimeoutMs;
  request.maxReplySize = l.maxReplyBytes;
  std::string cookies;
  try {
    cookies = platform::native::CookieStore::shared().cookieHeaderForUrl(request.url);
  } catch (const std::exception& e) {
    // Without a readable cookie store the request still goes, without cookies.
    platform::trace(std::string("HTTP: cookies unavailable: ") + e.what());
  }
  platform::URLRequestHeader cookieHeader{"Cookie", cookies};
  if (!cookies.empty() && cookieHeader.isValid()) request.requestHeaders.push_back(cookieHeader);

  auto reply = std::make_shared<Reply>();
  platform::HttpClient::Handlers handlers;
  handlers.onStatus = [reply, requested = request.url](int status, const std::vector<platform::URLRequestHeader>& headers,
                                                      const std::string& url) {
    reply->status = status;
    // Should a status arrive more than once, the last one counts, and no content type is left over
    // from the one before.
    reply->contentType.clear();
    std::vector<std::string> setCookies;
    for (const auto& h : headers) {
      if (sameName(h.name, "Content-Type")) reply->contentType = mediaType(h.value);
      if (sameName(h.name, "Set-Cookie")) setCookies.push_back(h.value);
    }
    // The reply's cookies join the store, as the page engine's do.
    if (setCookies.empty()) return;
    try {
      platform::native::CookieStore::shared().setCookiesFromResponse(url.empty() ? requested : url, setCookies);
    } catch (const std::exception& e) {
      platform::trace(std::string("HTTP: cookies not stored: ") + e.what());
    }
  };
  handlers.onDone = [reply, done = std::move(done)](bool ok, std::vector<uint8_t>&& body, const std::string& reason) {
    if (!ok) {
      // The status is 0 when the failure came before any status; a partial body is dropped.
      done(std::nullopt, RequestError{RequestError::Kind::Transport, reply->status, reason});
      return;
    }
    reply->body.assign(body.begin(), body.end());
    done(std::move(*reply), RequestError{});
  };
  platform::HttpClient::instance().start(request, std::move(handlers));
}

}  // namespace kestrova::shell
