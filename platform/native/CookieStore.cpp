/*
 * Keeps cookies as rows of an SQLite table and picks from them by URL. Writes lower-case the
 * domain and turn an empty path into "/", so the key of name, domain and path finds the same row
 * again. Reads load all rows and filter them in memory: cookieHeaderForUrl builds on
 * cookiesForUrl, which uses cookies and matchesUrl. Changes end in changed(), which calls the
 * observers.
 */
#include "platform/native/CookieStore.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "platform/core/ProcessWide.h"
#include "platform/core/Value.h"
#include "platform/native/SoupCookies.h"
#include "platform/native/SqliteFile.h"
#include "platform/runtime/AppDirs.h"

namespace platform::native {

namespace {

// Both statics are set up on the first call, so the reset hook is registered once however often
// the slot is asked for.
std::unique_ptr<CookieStore>& sharedSlot() {
  static std::unique_ptr<CookieStore> store;
  static const bool registered = ProcessWide::registerReset("CookieStore", [] { store.reset(); });
  (void)registered;
  return store;
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

struct UrlParts {
  std::string scheme, host, path;
};

// Scheme "HTTPS", authority "me@Shop:8080" and rest "/a/b?q" give scheme "https", host "shop" and
// path "/a/b". Text without "://" leaves all parts empty, which matchesUrl then refuses.
UrlParts splitUrl(const std::string& url) {
  UrlParts p;
  size_t sep = url.find("://");
  if (sep == std::string::npos) return p;
  p.scheme = lower(url.substr(0, sep));
  size_t start = sep + 3;
  size_t end = url.find_first_of("/?#", start);
  std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
  // The last '@' ends the user part, so an earlier '@' inside it does not end up in the host.
  size_t at = authority.rfind('@');
  if (at != std::string::npos) authority = authority.substr(at + 1);
  // A bracketed IPv6 host has colons of its own, so it is cut after the ']' and not at the first
  // colon. The port goes either way.
  if (!authority.empty() && authority[0] == '[') {
    size_t close = authority.find(']');
    authority = authority.substr(0, close == std::string::npos ? std::string::npos : close + 1);
  } else {
    size_t colon = authority.find(':');
    if (colon != std::string::npos) authority = authority.substr(0, colon);
  }
  p.host = lower(authority);
  if (end != std::string::npos && url[end] == '/') {
    size_t stop = url.find_first_of("?#", end);
    p.path = url.substr(end, stop == std::string::npos ? std::string::npos : stop - end);
  }
  if (p.path.empty()) p.path = "/";
  return p;
}

// Digits and dots alone count as an address. An empty host would too, but domainMatches has
// returned before asking.
bool isAddress(const std::string& host) {
  if (!host.empty() && host[0] == '[') return true;
  return host.find_first_not_of("0123456789.") == std::string::npos;
}

bool domainMatches(const std::string& cookieDomain, const std::string& host) {
  std::string domain = lower(cookieDomain);
  if (domain.empty() || host.empty()) return false;
  if (domain[0] != '.') return host == domain;
  std::string bare = domain.substr(1);
  if (host == bare) return true;
  if (isAddress(host)) return false;  // an address has no sub-domains
  return host.size() > domain.size() && host.compare(host.size() - domain.size(), domain.size(), domain) == 0;
}

// Matches whole path segments: "/app" covers "/app" and "/app/x" but not "/apple", while "/app/"
// covers "/app/x" but not "/app".
bool pathMatches(const std::string& cookiePath, const std::string& path) {
  std::string cp = cookiePath.empty() ? "/" : cookiePath;
  if (path == cp) return true;
  if (path.compare(0, cp.size(), cp) != 0) return false;
  return cp.back() == '/' || (path.size() > cp.size() && path[cp.size()] == '/');
}

// An expiry equal to now already counts as passed; a cookie without one does not expire here.
bool expired(const Cookie& c, double now) { return c.expires && *c.expires <= now; }

// Reads columns by position, so the order must follow the SELECT in cookies().
Cookie fromRow(const SqliteFile::Row& r) {
  Cookie c;
  c.name = r[0].value_or("");
  c.value = r[1].value_or("");
  c.domain = r[2].value_or("");
  c.path = r[3].value_or("");
  c.secure = r[4].value_or("0") == "1";
  c.httpOnly = r[5].value_or("0") == "1";
  if (r[6]) c.expires = Value::stringToNumber(*r[6]);
  return c;
}

}  // namespace

CookieStore& CookieStore::shared() {
  auto& slot = sharedSlot();
  if (!slot) slot = std::make_unique<CookieStore>(AppDirs::storageDirectory() / "Cookies.sqlite");
  return *slot;
}

void CookieStore::resetShared() { sharedSlot().reset(); }

CookieStore::CookieStore(const std::filesystem::path& file) : db_(std::make_unique<SqliteFile>(file)) {
  // expires is text written by Value::numberToString, and NULL marks a session cookie, which the
  // DELETE below looks for.
  db_->exec(
      "CREATE TABLE IF NOT EXISTS cookies (name TEXT NOT NULL, domain TEXT NOT NULL, path TEXT NOT NULL,"
      " value TEXT NOT NULL, secure INTEGER NOT NULL, http_only INTEGER NOT NULL, expires TEXT,"
      " PRIMARY KEY (name, domain, path))");
  // Session cookies ended with the process that held them.
  db_->run("DELETE FROM cookies WHERE expires IS NULL", {});
}

void CookieStore::setCookiesFromResponse(const std::string& url, const std::vector<std::string>& setCookieHeaders) {
  for (const auto& header : setCookieHeaders)
    if (auto cookie = SoupCookies::fromSetCookie(header, url)) setCookie(*cookie);
}

// Defined here because the header only forward-declares SqliteFile, and unique_ptr needs the full
// type to delete it.
CookieStore::~CookieStore() = default;

double CookieStore::nowSeconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

void CookieStore::setCookie(const Cookie& cookie) {
  if (cookie.name.empty() || cookie.domain.empty()) throw std::invalid_argument("a cookie needs a name and a domain");
  Cookie c = cookie;
  c.domain = lower(c.domain);
  if (c.path.empty()) c.path = "/";
  // A reply can delete a cookie by sending it with a past expiry. Observers then hear of it only
  // if a row was there.
  if (expired(c, nowSeconds())) {
    deleteCookie(c.name, c.domain, c.path);
    return;
  }
  // A row with the same key is replaced whole, its flags and expiry included.
  db_->run(
      "INSERT OR REPLACE INTO cookies (name, domain, path, value, secure, http_only, expires)"
      " VALUES (?, ?, ?, ?, ?, ?, ?)",
      {c.name, c.domain, c.path, c.value, std::string(c.secure ? "1" : "0"), std::string(c.httpOnly ? "1" : "0"),
       c.expires ? SqliteFile::Param(Value::numberToString(*c.expires)) : SqliteFile::Param()});
  changed();
}

std::vector<Cookie> CookieStore::cookies() const {
  std::vector<Cookie> out;
  db_->query("SELECT name, value, domain, path, secure, http_only, expires FROM cookies ORDER BY domain, path, name",
             {}, [&](const SqliteFile::Row& r) { out.push_back(fromRow(r)); });
  return out;
}

bool CookieStore::matchesUrl(const Cookie& cookie, const std::string& url) {
  UrlParts u = splitUrl(url);
  if (u.scheme != "http" && u.scheme != "https") return false;
  if (cookie.secure && u.scheme != "https") return false;
  return domainMatches(cookie.domain, u.host) && pathMatches(cookie.path, u.path);
}

std::vector<Cookie> CookieStore::cookiesForUrl(const std::string& url) const {
  double now = nowSeconds();
  std::vector<Cookie> out;
  for (Cookie& c : cookies()) {
    if (!expired(c, now) && matchesUrl(c, url)) out.push_back(std::move(c));
  }
  // Being stable, the sort keeps the query's order by domain, path and name among paths of equal
  // length.
  std::stable_sort(out.begin(), out.end(), [](const Cookie& a, const Cookie& b) { return a.path.size() > b.path.size(); });
  return out;
}

std::string CookieStore::cookieHeaderForUrl(const std::string& url) const {
  // A name or value that would end the pair or the header line is not sent.
  auto fits = [](const std::string& text) {
    return std::none_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f || c == ';'; });
  };
  std::string header;
  for (const Cookie& c : cookiesForUrl(url)) {
    // A name holding '=' would be split in the wrong place: name "a=b" with value "c" would read
    // back as name "a" with value "b=c".
    if (c.name.find('=') != std::string::npos || !fits(c.name) || !fits(c.value)) continue;
    if (!header.empty()) header += "; ";
    header += c.name + "=" + c.value;
  }
  return header;
}

void CookieStore::deleteCookie(const std::string& name, const std::string& domain, const std::string& path) {
  bool found = false;
  // Looks for the row first, so that deleting a cookie that is not stored calls no observer.
  db_->query("SELECT 1 FROM cookies WHERE name = ? AND domain = ? AND path = ?",
             {name, lower(domain), path.empty() ? std::string("/") : path}, [&](const SqliteFile::Row&) { found = true; });
  if (!found) return;
  db_->run("DELETE FROM cookies WHERE name = ? AND domain = ? AND path = ?",
           {name, lower(domain), path.empty() ? std::string("/") : path});
  changed();
}

void CookieStore::clear() {
  db_->run("DELETE FROM cookies");
  changed();
}

void CookieStore::addObserver(platform::Callable<void()> observer) { observers_.push_back(std::move(observer)); }

void CookieStore::changed() {
  std::erase_if(observers_, [](const Callable<void()>& o) { return !o.alive(); });
  std::vector<Callable<void()>> calls = observers_;  // an observer may add another
  for (const auto& o : calls) o();
}

}  // namespace platform::native
