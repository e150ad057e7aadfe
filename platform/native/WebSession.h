#pragma once
// The page engine's session of the page views of one data folder: made on
// first use, kept for the process. Its disk cache is the shared URL
// cache's folder (URLCache); the engine keeps its own cookies in the file
// "WebKit/Cookies.sqlite" of the storage folder, kept the same as the
// cookie store's by WebCookieSync. Each page view made applies the cache
// model: no cache when the shared URL cache has no capacity or the user
// default "WebKitCacheModelPreferenceKey" is 0, the document browser's
// small cache when it is 1, the web browser's otherwise.
//
// Only with a display (GtkSupport::available()).

typedef struct _WebKitNetworkSession WebKitNetworkSession;

namespace platform::native {

class WebSession {
 public:
  static constexpr const char* kCacheModelKey = "WebKitCacheModelPreferenceKey";

  // The session of the current storage folder.
  static WebKitNetworkSession* current();
  // Sets the engine's cache model as the cache and the user default say.
  static void applyCacheModel();
  // Empties the memory and disk caches of every session made; false when none was.
  static bool clearCaches();
};

}  // namespace platform::native
