#include "platform/native/WebCookieSync.h"

#include <webkit/webkit.h>

#include <algorithm>

#include "platform/native/CookieStore.h"

namespace platform::native {

namespace {

platform::native::Cookie fromSoup(SoupCookie* c) {
  platform::native::Cookie out;
  out.name = soup_cookie_get_name(c) ? soup_cookie_get_name(c) : "";
  out.value = soup_cookie_get_value(c) ? soup_cookie_get_value(c) : "";
  out.domain = soup_cookie_get_domain(c) ? soup_cookie_get_domain(c) : "";
  out.path = soup_cookie_get_path(c) ? soup_cookie_get_path(c) : "/";
  out.secure = soup_cookie_get_secure(c);
  out.httpOnly = soup_cookie_get_http_only(c);
  if (GDateTime* e = soup_cookie_get_expires(c)) out.expires = static_cast<double>(g_date_time_to_unix(e));
  return out;
}

SoupCookie* toSoup(const platform::native::Cookie& c) {
  SoupCookie* s = soup_cookie_new(c.name.c_str(), c.value.c_str(), c.domain.c_str(),
                                  c.path.empty() ? "/" : c.path.c_str(), -1);
  soup_cookie_set_secure(s, c.secure);
  soup_cookie_set_http_only(s, c.httpOnly);
  if (c.expires) {
    GDateTime* e = g_date_time_new_from_unix_utc(static_cast<gint64>(*c.expires));
    soup_cookie_set_expires(s, e);
    g_date_time_unref(e);
  }
  return s;
}

bool sameKey(const platform::native::Cookie& a, const platform::native::Cookie& b) {
  return a.name == b.name && a.domain == b.domain && a.path == b.path;
}

// The engine drops a cookie's fractional expiry; compare at whole seconds.
bool sameCookie(const platform::native::Cookie& a, const platform::native::Cookie& b) {
  auto whole = [](const std::optional<double>& e) { return e ? std::optional<long long>(static_cast<long long>(*e)) : std::nullopt; };
  return sameKey(a, b) && a.value == b.value && a.secure == b.secure && a.httpOnly == b.httpOnly &&
         whole(a.expires) == whole(b.expires);
}

struct Pending {
  platform::Callable<void(std::vector<platform::native::Cookie>)> got;
};

// A countdown shared by the adds and deletes of one push.
struct Countdown {
  int left = 0;
  platform::Callable<void()> done;
};

void countDown(gpointer data) {
  std::unique_ptr<std::shared_ptr<Countdown>> countdown(static_cast<std::shared_ptr<Countdown>*>(data));
  if (--(*countdown)->left == 0 && (*countdown)->done) (*countdown)->done();
}

void addDone(GObject* source, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(source), result, &error);
  g_clear_error(&error);
  countDown(data);
}

void deleteDone(GObject* source, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  webkit_cookie_manager_delete_cookie_finish(WEBKIT_COOKIE_MANAGER(source), result, &error);
  g_clear_error(&error);
  countDown(data);
}

void gotAll(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  GError* error = nullptr;
  GList* list = webkit_cookie_manager_get_all_cookies_finish(WEBKIT_COOKIE_MANAGER(source), result, &error);
  if (error) g_clear_error(&error);
  std::vector<platform::native::Cookie> engine;
  for (GList* l = list; l; l = l->next) engine.push_back(fromSoup(static_cast<SoupCookie*>(l->data)));
  g_list_free_full(list, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
  if (pending->got) pending->got(std::move(engine));
}

}  // namespace

WebCookieSync::WebCookieSync(WebKitCookieManager* manager) : manager_(manager) { g_object_ref(manager_); }

WebCookieSync::~WebCookieSync() { g_object_unref(manager_); }

void WebCookieSync::pushToEngine(platform::Callable<void()> done) {
  ++pushes_;
  webkit_cookie_manager_get_all_cookies(manager_, nullptr, gotAll, 
                                        new Pending{platform::callable_fn<void(std::vector<platform::native::Cookie>)>(
                                            this, [this, done](std::vector<platform::native::Cookie> engine) {
                                              gotEngineCookiesForPush(std::move(engine), done);
                                            })});
}

void WebCookieSync::pullFromEngine() {
  webkit_cookie_manager_get_all_cookies(manager_, nullptr, gotAll, 
                                        new Pending{platform::callable_mp(this, &WebCookieSync::gotEngineCookiesForPull)});
}

void WebCookieSync::gotEngineCookiesForPush(std::vector<platform::native::Cookie> engine, platform::Callable<void()> done) {
  const auto store = platform::native::CookieStore::shared().cookies();
  auto countdown = std::make_shared<Countdown>();
  countdown->done = std::move(done);
  countdown->left = 1;  // held until every step is started
  for (const auto& e : engine) {
    if (std::any_of(store.begin(), store.end(), [&](const auto& s) { return sameKey(s, e); })) continue;
    SoupCookie* c = toSoup(e);
    ++countdown->left;
    webkit_cookie_manager_delete_cookie(manager_, c, nullptr, deleteDone, new std::shared_ptr<Countdown>(countdown));
    soup_cookie_free(c);
  }
  for (const auto& s : store) {
    if (std::any_of(engine.begin(), engine.end(), [&](const auto& e) { return sameCookie(s, e); })) continue;
    SoupCookie* c = toSoup(s);
    ++countdown->left;
    webkit_cookie_manager_add_cookie(manager_, c, nullptr, addDone, new std::shared_ptr<Countdown>(countdown));
    soup_cookie_free(c);
  }
  if (--countdown->left == 0 && countdown->done) countdown->done();
}

void WebCookieSync::gotEngineCookiesForPull(std::vector<platform::native::Cookie> engine) {
  auto& store = platform::native::CookieStore::shared();
  const auto held = store.cookies();
  for (const auto& e : engine)
    if (std::none_of(held.begin(), held.end(), [&](const auto& s) { return sameCookie(s, e); })) store.setCookie(e);
}

}  // namespace platform::native
