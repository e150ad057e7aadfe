/*
 * Exercises the process-wide cookie store from setting a cookie to the header a request carries.
 * Cookies go in directly or through a reply's header, are kept by name, domain and path, and come
 * out filtered and ordered for a URL. Tests reach the store through shared(); resetShared() drops
 * that instance, so the next shared() shows what was really saved to disk. The other cases cover
 * expiry, change notifications and refused input.
 */
#include <gtest/gtest.h>

#include <memory>

#include "NativeStoreFixture.h"
#include "platform/native/CookieStore.h"
#include "platform/native/SqliteFile.h"

using platform::native::Cookie;
using platform::native::CookieStore;

namespace {

class CookieStoreTest : public NativeStoreFixture {};

// Leaves the expiry unset, which makes a session cookie. Tests that need a lasting or secure one
// set those fields afterwards.
Cookie cookie(std::string name, std::string value, std::string domain, std::string path = "/") {
  Cookie c;
  c.name = std::move(name);
  c.value = std::move(value);
  c.domain = std::move(domain);
  c.path = std::move(path);
  return c;
}

// Keeps the order of the cookies, so comparing names checks the sorting as well as the selection.
std::vector<std::string> names(const std::vector<Cookie>& cookies) {
  std::vector<std::string> out;
  for (const auto& c : cookies) out.push_back(c.name);
  return out;
}

}  // namespace

TEST_F(CookieStoreTest, CookiesAreKeptByNameDomainAndPathAndOutliveTheStore) {
  auto& store = CookieStore::shared();
  Cookie a = cookie("qor_sso_t", "tok", ".example.com");
  a.secure = true;
  a.httpOnly = true;
  a.expires = CookieStore::nowSeconds() + 3600;
  store.setCookie(a);
  Cookie other = cookie("qor_sso_t", "other", ".example.com", "/mobile");
  other.expires = CookieStore::nowSeconds() + 60;
  store.setCookie(other);
  // Same name, domain and path as the cookie just stored, so it replaces the value. The first
  // cookie differs in its path and stays, which with the session cookie makes three.
  other.value = "replaced";
  store.setCookie(other);
  store.setCookie(cookie("session", "s", ".example.com"));  // no expiry: ends with the process
  ASSERT_EQ(store.cookies().size(), 3u);

  // Stands in for a restart: the new instance has only the database to read from, so the session
  // cookie is missing and two remain.
  CookieStore::resetShared();
  auto stored = CookieStore::shared().cookies();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0], a);
  EXPECT_EQ(stored[1].value, "replaced");
  EXPECT_TRUE(stored[1].expires);
  EXPECT_EQ(mode(root / "storage" / "Cookies.sqlite"), 0600u);
  // SQLite records WAL mode in the database file itself, so a separate connection can read it
  // back.
  platform::native::SqliteFile file(root / "storage" / "Cookies.sqlite");
  EXPECT_EQ(file.journalMode(), "wal");
}

TEST_F(CookieStoreTest, RequestsCarryTheCookiesOfTheirHostPathAndScheme) {
  auto& store = CookieStore::shared();
  store.setCookie(cookie("dot", "1", ".example.com"));
  store.setCookie(cookie("host", "2", "www.example.com"));
  store.setCookie(cookie("deep", "3", ".example.com", "/mobile"));
  Cookie secure = cookie("secure", "4", ".example.com");
  secure.secure = true;
  store.setCookie(secure);
  Cookie old = cookie("old", "5", ".example.com");
  old.expires = CookieStore::nowSeconds() + 3600;
  store.setCookie(old);

  // A domain with a leading dot matches the bare host and its subdomains; one without matches that
  // host alone. "/mobile" covers /mobile and /mobile/friends but not /mobilex. Secure cookies need
  // https, the host's case and port do not matter, and text before an @ or in the query is not
  // taken for the host.
  struct Case {
    const char* url;
    std::vector<std::string> expected;
  } cases[] = {  // longest path first, then by domain and name
      {"http://example.com/", {"dot", "old"}},
      {"http://www.example.com/x?y=1", {"dot", "old", "host"}},
      {"http://a.b.example.com:8080/mobile/friends", {"deep", "dot", "old"}},
      {"http://example.com/mobilex", {"dot", "old"}},
      {"https://EXAMPLE.com/mobile", {"deep", "dot", "old", "secure"}},
      {"http://notexample.com/", {}},
      {"http://example.com.evil.org/", {}},
      {"http://user@evil.org/?@example.com", {}},
      {"ftp://example.com/", {}},
      {"not a url", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(names(store.cookiesForUrl(c.url)), c.expected) << c.url;
  EXPECT_EQ(store.cookieHeaderForUrl("http://www.example.com/"), "dot=1; old=5; host=2");
}

TEST_F(CookieStoreTest, TheRequestHeaderLeavesOutCookiesThatWouldBreakIt) {
  auto& store = CookieStore::shared();
  // The line breaks in this value would end the header line early, and the semicolon in the next
  // one would make its tail read as a second cookie, admin=1. Both stay in the store and still
  // match the URL; just the header skips them.
  store.setCookie(cookie("qor_sso_d", "{\n  \"id\" : \"1\"\n}", ".example.com"));
  store.setCookie(cookie("semi", "a; admin=1", ".example.com"));
  store.setCookie(cookie("qor_sso_t", "tok", ".example.com"));
  EXPECT_EQ(store.cookiesForUrl("http://www.example.com/").size(), 3u);
  EXPECT_EQ(store.cookieHeaderForUrl("http://www.example.com/"), "qor_sso_t=tok");
}

TEST_F(CookieStoreTest, AnAddressMatchesOnlyItself) {
  auto& store = CookieStore::shared();
  store.setCookie(cookie("exact", "1", "127.0.0.1"));
  store.setCookie(cookie("suffix", "2", ".0.0.1"));
  EXPECT_EQ(names(store.cookiesForUrl("http://127.0.0.1:8080/x")), (std::vector<std::string>{"exact"}));
}

TEST_F(CookieStoreTest, ExpiredCookiesAreNeitherSentNorStored) {
  auto& store = CookieStore::shared();
  Cookie c = cookie("a", "1", ".example.com");
  // Stored first without an expiry, so the second call has something to delete.
  store.setCookie(c);
  c.expires = CookieStore::nowSeconds() - 1;
  store.setCookie(c);  // an expiry in the past deletes
  EXPECT_TRUE(store.cookies().empty());
}

TEST_F(CookieStoreTest, ObserversHearEveryChangeWhileTheirOwnerLives) {
  auto& store = CookieStore::shared();
  auto owner = std::make_shared<int>(0);
  int calls = 0;
  store.addObserver(platform::callable_fn(owner, [&calls] { ++calls; }));
  store.setCookie(cookie("a", "1", "example.com"));
  store.deleteCookie("a", "example.com", "/");
  store.deleteCookie("a", "example.com", "/");  // nothing left: no change
  store.setCookie(cookie("b", "1", "example.com"));
  store.clear();
  // Two sets, one delete that found its cookie, and one clear. The repeated delete changed nothing
  // and is not counted.
  EXPECT_EQ(calls, 4);
  EXPECT_TRUE(store.cookies().empty());
  // The observer is tied to this owner and goes silent with it, so the count stays at 4 after the
  // next set.
  owner.reset();
  store.setCookie(cookie("c", "1", "example.com"));
  EXPECT_EQ(calls, 4);
}

TEST_F(CookieStoreTest, ACookieWithoutNameOrDomainIsRefused) {
  EXPECT_THROW(CookieStore::shared().setCookie(cookie("", "1", "example.com")), std::invalid_argument);
  EXPECT_THROW(CookieStore::shared().setCookie(cookie("a", "1", "")), std::invalid_argument);
}

namespace {

// Without a Domain attribute the cookie belongs to the exact host, and its path is the URL's up to
// the last slash: /mobile/page gives /mobile. Domain=example.com is stored with a leading dot, so
// subdomains match too. Either Max-Age or Expires makes the cookie outlast the session. A foreign
// domain or a header without "=" stores nothing.
TEST_F(CookieStoreTest, RepliesSetCookiesAsTheWebReadsThem) {
  struct Case {
    const char* header;
    const char* url;
    bool stored;
    const char* domain;
    const char* path;
    bool session;
  };
  const Case cases[] = {
      {"a=1", "https://www.example.com/mobile/page", true, "www.example.com", "/mobile", true},
      {"b=2; Domain=example.com; Path=/; Secure; HttpOnly; Max-Age=600", "https://www.example.com/x", true,
       ".example.com", "/", false},
      {"c=3; Domain=other.com", "https://www.example.com/", false, "", "", true},
      {"d=4; Expires=Wed, 21 Oct 2099 07:28:00 GMT", "http://example.com/", true, "example.com", "/", false},
      {"novalue", "https://www.example.com/", false, "", "", true},
  };
  auto& store = CookieStore::shared();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    // Emptied for every case, so what is held afterwards can come only from this header.
    store.clear();
    store.setCookiesFromResponse(c.url, {c.header});
    auto held = store.cookies();
    ASSERT_EQ(held.size(), c.stored ? 1u : 0u);
    if (!c.stored) continue;
    EXPECT_EQ(held[0].domain, c.domain);
    EXPECT_EQ(held[0].path, c.path);
    EXPECT_EQ(!held[0].expires, c.session);
  }
  // A reply that expires a cookie takes it out of the store.
  store.setCookiesFromResponse("https://www.example.com/", {"b=2; Domain=example.com; Path=/; Max-Age=600"});
  // Max-Age=0 counts as already expired. Name, domain and path must equal those of the stored
  // cookie, or this would miss it.
  store.setCookiesFromResponse("https://www.example.com/", {"b=; Domain=example.com; Path=/; Max-Age=0"});
  EXPECT_TRUE(store.cookies().empty());
}

}  // namespace
