#pragma once
// Keeps a page engine's cookies the same as the cookie store's, one way at
// a time: pushToEngine (before a load) removes from the engine the cookies
// the store no longer has and adds the store's, then calls done; pullFromEngine
// (after a load, and when the engine's cookies change) writes into the
// store every engine cookie the store does not hold as it is. Only
// differences are written, so the two never chase each other.

#include <memory>
#include <vector>

#include "platform/core/Callable.h"
#include "platform/native/Cookie.h"

typedef struct _WebKitCookieManager WebKitCookieManager;

namespace platform::native {

class WebCookieSync : public std::enable_shared_from_this<WebCookieSync> {
 public:
  explicit WebCookieSync(WebKitCookieManager* manager);
  ~WebCookieSync();

  void pushToEngine(platform::Callable<void()> done);
  void pullFromEngine();
  int pushes() const { return pushes_; }

  // Engine answers (async completions land here).
  void gotEngineCookiesForPush(std::vector<platform::native::Cookie> engine, platform::Callable<void()> done);
  void gotEngineCookiesForPull(std::vector<platform::native::Cookie> engine);

 private:
  WebKitCookieManager* manager_;
  int pushes_ = 0;
};

}  // namespace platform::native
