#pragma once
// Keeps a page engine's cookies and the cookie store's one store, both
// ways. Each sync reads the engine's cookies and compares both sides with
// what they held at the last sync: a cookie the engine added, changed or
// dropped since then (a Set-Cookie reply, a page's script, an expiry) is
// written to or deleted from the store; then the engine is made to hold
// exactly the store's cookies. The first sync of a process knows no last
// state: the store's cookies are the ones both keep. Syncs run before every
// load (pushToEngine, whose done runs once the engine holds the store's
// cookies), after every finished load and whenever the engine reports a
// change of its cookies (pullFromEngine). A sync asked for while one runs
// follows it. Only differences are written, so the two never chase each
// other.
//
// forManager gives the one sync of an engine cookie manager.

#include <memory>
#include <vector>

#include "platform/core/Callable.h"
#include "platform/native/Cookie.h"

typedef struct _WebKitCookieManager WebKitCookieManager;

namespace platform::native {

class WebCookieSync : public std::enable_shared_from_this<WebCookieSync> {
 public:
  static std::shared_ptr<WebCookieSync> forManager(WebKitCookieManager* manager);

  explicit WebCookieSync(WebKitCookieManager* manager);
  ~WebCookieSync();

  void pushToEngine(platform::Callable<void()> done);
  void pullFromEngine();
  int pushes() const { return pushes_; }

  // The engine's answer to a sync's read (async completions land here).
  void gotEngineCookies(std::vector<platform::native::Cookie> engine);

 private:
  void sync(platform::Callable<void()> done);
  void start();
  void finished();

  WebKitCookieManager* manager_;
  std::vector<Cookie> base_;  // what both sides held at the last sync
  bool baseKnown_ = false;
  bool running_ = false;
  std::vector<platform::Callable<void()>> waiting_, next_;
  bool again_ = false;
  int pushes_ = 0;
};

}  // namespace platform::native
