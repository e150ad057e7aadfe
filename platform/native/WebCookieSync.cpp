/*
 * Merges the engine's cookies with the store's, using base_ as the last state both were meant to
 * share. start() asks for the engine's cookies, gotAll() converts them, and gotEngineCookies()
 * updates the store, starts the adds and deletes the engine needs and counts them down to
 * finished(). running_ allows one round at a time; requests made meanwhile set again_ and wait in
 * next_ for the following round.
 */
#include "platform/native/WebCookieSync.h"

#include <webkit/webkit.h>

#include <algorithm>

#include "platform/native/CookieStore.h"
#include "platform/native/SoupCookies.h"

namespace platform::native {

namespace {

platform::native::Cookie fromSoup(SoupCookie* c) { return SoupCookies::fromSoup(c); }
SoupCookie* toSoup(const platform::native::Cookie& c) { return SoupCookies::toSoup(c); }

// Name, domain and path identify a cookie, so a new value is a change to the same cookie, not
// another cookie.
bool sameKey(const platform::native::Cookie& a, const platform::native::Cookie& b) {
  return a.name == b.name && a.domain == b.domain && a.path == b.path;
}

// The engine drops a cookie's fractional expiry; compare at whole seconds.
bool sameCookie(const platform::native::Cookie& a, const platform::native::Cookie& b) {
  // Expiries of 1700.2 and 1700.9 both count as 1700, while a cookie without an expiry stays
  // different from one expiring at 0.
  auto whole = [](const std::optional<double>& e) { return e ? std::optional<long long>(static_cast<long long>(*e)) : std::nullopt; };
  return sameKey(a, b) && a.value == b.value && a.secure == b.secure && a.httpOnly == b.httpOnly &&
         whole(a.expires) == whole(b.expires);
}

// Travels with the engine read as its user data. The weak pointer lets the sync be destroyed while
// the read is under way.
struct Pending {
  std::weak_ptr<WebCookieSync> sync;
};

// A countdown shared by the adds and deletes of one sync.
struct Countdown {
  // Steps still running, plus one hold kept by gotEngineCookies() while it starts them.
  int left = 0;
  platform::Callable<void()> done;
};

void countDown(gpointer data) {
  // Each callback owns its own heap-made shared_ptr and frees it here; the last one to go frees
  // the countdown.
  std::unique_ptr<std::shared_ptr<Countdown>> countdown(static_cast<std::shared_ptr<Countdown>*>(data));
  if (--(*countdown)->left == 0 && (*countdown)->done) (*countdown)->done();
}

void addDone(GObject* source, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(source), result, &error);
  // A failed step is counted like a finished one, otherwise a single refused cookie would leave
  // the round running forever.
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
  // Takes ownership, so the request is freed even when the sync is gone and the answer is dropped.
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  GError* error = nullptr;
  GList* list = webkit_cookie_manager_get_all_cookies_finish(WEBKIT_COOKIE_MANAGER(source), result, &error);
  if (error) g_clear_error(&error);
  std::vector<platform::native::Cookie> engine;
  for (GList* l = list; l; l = l->next) engine.push_back(fromSoup(static_cast<SoupCookie*>(l->data)));
  // The list and its cookies belong to the caller; they were converted above, so both can go.
  g_list_free_full(list, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
  if (auto sync = pending->sync.lock()) sync->gotEngineCookies(std::move(engine));
}

void engineChanged(WebKitCookieManager*, gpointer data) { static_cast<WebCookieSync*>(data)->pullFromEngine(); }

std::vector<std::pair<WebKitCookieManager*, std::weak_ptr<WebCookieSync>>>& syncs() {
  static std::vector<std::pair<WebKitCookieManager*, std::weak_ptr<WebCookieSync>>> made;
  return made;
}

template <class List>
const platform::native::Cookie* findKey(const List& list, const platform::native::Cookie& c) {
  for (const auto& x : list)
    if (sameKey(x, c)) return &x;
  return nullptr;
}

}  // namespace

std::shared_ptr<WebCookieSync> WebCookieSync::forManager(WebKitCookieManager* manager) {
  auto& made = syncs();
  // Dropping dead entries first means the lookup below cannot match one and return null.
  std::erase_if(made, [](const auto& entry) { return entry.second.expired(); });
  for (const auto& [m, sync] : made)
    if (m == manager) return sync.lock();
  auto sync = std::make_shared<WebCookieSync>(manager);
  // The list keeps only a weak pointer, so the sync lives as long as some caller holds it.
  made.emplace_back(manager, sync);
  return sync;
}

WebCookieSync::WebCookieSync(WebKitCookieManager* manager) : manager_(manager) {
  g_object_ref(manager_);
  g_signal_connect(manager_, "changed", G_CALLBACK(engineChanged), this);
}

WebCookieSync::~WebCookieSync() {
  // The signal carries a plain this pointer, so it must be disconnected before the object goes.
  g_signal_handlers_disconnect_by_data(manager_, this);
  g_object_unref(manager_);
}

void WebCookieSync::pushToEngine(platform::Callable<void()> done) {
  // Counts requests, not rounds: two pushes made during one running round add 2 but share the next
  // round.
  ++pushes_;
  sync(std::move(done));
}

void WebCookieSync::pullFromEngine() { sync({}); }

void WebCookieSync::sync(platform::Callable<void()> done) {
  if (running_) {
    // The sync under way may have read the engine before this change: one more follows.
    again_ = true;
    if (done) next_.push_back(std::move(done));
    return;
  }
  if (done) waiting_.push_back(std::move(done));
  start();
}

void WebCookieSync::start() {
  running_ = true;
  webkit_cookie_manager_get_all_cookies(manager_, nullptr, gotAll, new Pending{weak_from_this()});
}

void WebCookieSync::gotEngineCookies(std::vector<platform::native::Cookie> engine) {
  auto& store = platform::native::CookieStore::shared();
  // What the engine changed since the last sync goes into the store.
  if (baseKnown_) {
    // If base and engine both have value 1 and the store now has 3, the engine changed nothing:
    // the cookie is skipped here and 3 is written to the engine below. If the engine has 2
    // instead, 2 goes into the store.
    for (const auto& e : engine) {
      const Cookie* before = findKey(base_, e);
      if (before && sameCookie(*before, e)) continue;
      if (!e.name.empty() && !e.domain.empty()) store.setCookie(e);
    }
    for (const auto& b : base_)
      if (!findKey(engine, b)) store.deleteCookie(b.name, b.domain, b.path);
  }
  // The engine then holds exactly the store's cookies.
  const auto held = store.cookies();
  auto countdown = std::make_shared<Countdown>();
  countdown->done = platform::callable_mp(this, &WebCookieSync::finished);
  countdown->left = 1;  // held until every step is started
  for (const auto& e : engine) {
    if (findKey(held, e)) continue;
    SoupCookie* c = toSoup(e);
    ++countdown->left;
    webkit_cookie_manager_delete_cookie(manager_, c, nullptr, deleteDone, new std::shared_ptr<Countdown>(countdown));
    soup_cookie_free(c);
  }
  for (const auto& s : held) {
    const Cookie* there = findKey(engine, s);
    // Skipping equal cookies keeps a round without differences from writing, and so from setting
    // off another change signal.
    if (there && sameCookie(*there, s)) continue;
    SoupCookie* c = toSoup(s);
    ++countdown->left;
    webkit_cookie_manager_add_cookie(manager_, c, nullptr, addDone, new std::shared_ptr<Countdown>(countdown));
    soup_cookie_free(c);
  }
  // The next round measures the engine's changes against this snapshot.
  base_ = held;
  baseKnown_ = true;
  // Releases the hold. With nothing to write, finished() runs right here; otherwise the last add
  // or delete to complete calls it.
  if (--countdown->left == 0) finished();
}

void WebCookieSync::finished() {
  running_ = false;
  // Moved out before the calls, since a callback may ask for another sync and push to waiting_
  // during the loop.
  auto done = std::move(waiting_);
  waiting_.clear();
  for (auto& d : done) d();
  if (again_) {
    again_ = false;
    // Callbacks queued during the last round move up, to run when the follow-up round ends.
    waiting_ = std::move(next_);
    next_.clear();
    start();
  }
}

}  // namespace platform::native
