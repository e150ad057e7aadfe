#pragma once
// The process-wide cookie store: what the shell's HTTP requests and the web
// views send to the sites the cookies belong to. Cookies live in an SQLite
// file ("Cookies.sqlite") of the storage folder, so they outlive the process;
// session cookies (no expiry) end with it: opening the store drops them.
// setCookie adds or replaces the cookie of the same name, domain and path;
// a cookie whose expiry has passed is removed instead of stored. cookies()
// lists every stored cookie; cookiesForUrl those a request to the URL carries
// (domain and path match, secure ones only over https, unexpired), longest
// path first. Observers are called after every change, on the caller's
// thread (the main thread); observers whose owner is gone are dropped.
//
// shared() opens the store of the current storage folder on first use;
// resetShared() closes it so that the next use opens it anew (tests).

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Callable.h"
#include "platform/native/Cookie.h"

namespace platform::native {

class SqliteFile;

class CookieStore {
 public:
  static CookieStore& shared();
  static void resetShared();

  explicit CookieStore(const std::filesystem::path& file);
  ~CookieStore();

  void setCookie(const Cookie& cookie);
  std::vector<Cookie> cookies() const;
  std::vector<Cookie> cookiesForUrl(const std::string& url) const;
  void deleteCookie(const std::string& name, const std::string& domain, const std::string& path);
  void clear();
  void addObserver(platform::Callable<void()> observer); /* called after every change */
  // Stores the cookies of a reply's "Set-Cookie" header values, as the web
  // reads them for the URL the reply came from; malformed ones and ones for
  // another site are dropped.
  void setCookiesFromResponse(const std::string& url, const std::vector<std::string>& setCookieHeaders);

  // The "Cookie" request header value for the URL ("a=1; b=2"), empty when
  // none; cookies whose name or value holds a control character or ';' are
  // left out, so that none can end its pair or the header line.
  std::string cookieHeaderForUrl(const std::string& url) const;
  // Whether a cookie of this domain and path goes with a request to the URL, leaving expiry aside.
  static bool matchesUrl(const Cookie& cookie, const std::string& url);
  // The current time in unix seconds, against which expiry is checked.
  static double nowSeconds();

 private:
  void changed();

  std::unique_ptr<SqliteFile> db_;
  std::vector<platform::Callable<void()>> observers_;
};

}  // namespace platform::native
