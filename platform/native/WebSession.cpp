/*
 * Keeps one WebKit network session per data folder in a process-wide map, and sets the engine's
 * cache model. current() makes a session the first time a folder is asked for and returns the same
 * one afterwards, so a change of storage directory gives another session while the earlier one
 * stays in the map. clearCaches() walks that map and so reaches the sessions of earlier folders
 * too.
 */
#include "platform/native/WebSession.h"

#include <webkit/webkit.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/native/URLCache.h"
#include "platform/native/UserDefaults.h"
#include "platform/runtime/AppDirs.h"

namespace platform::native {

namespace {

std::map<std::string, WebKitNetworkSession*>& sessions() {
  static std::map<std::string, WebKitNetworkSession*> made;
  return made;
}

void cleared(GObject* source, GAsyncResult* result, gpointer) {
  // The outcome is dropped: clearCaches() has already returned by the time this runs.
  GError* error = nullptr;
  webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, &error);
  g_clear_error(&error);
}

}  // namespace

WebKitNetworkSession* WebSession::current() {
  const std::filesystem::path data = platform::AppDirs::storageDirectory() / "WebKit";
  auto& made = sessions();
  auto found = made.find(data.string());
  if (found != made.end()) return found->second;
  // With an error code the calls don't throw; a folder that can't be made is not reported here.
  std::error_code ec;
  std::filesystem::create_directories(data, ec);
  const std::filesystem::path cache = URLCache::sharedURLCache().directory();
  std::filesystem::create_directories(cache, ec);
  WebKitNetworkSession* session = webkit_network_session_new(data.c_str(), cache.c_str());
  // Set before the session is handed out, so its first load already uses the cookie file.
  webkit_cookie_manager_set_persistent_storage(webkit_network_session_get_cookie_manager(session),
                                               (data / "Cookies.sqlite").c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  made.emplace(data.string(), session);
  return session;
}

void WebSession::applyCacheModel() {
  WebKitCacheModel model = WEBKIT_CACHE_MODEL_WEB_BROWSER;
  const Value preference = UserDefaults::standardUserDefaults().objectForKey(kCacheModelKey);
  if (preference.isNumber() && preference.toNumber() == 1) model = WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER;
  // Tested last so that it wins: with a preference of 1 but a URL cache that does not cache, the
  // model is still DOCUMENT_VIEWER. A preference that is no number leaves the choice to the URL
  // cache alone.
  if ((preference.isNumber() && preference.toNumber() == 0) || !URLCache::sharedURLCache().caches())
    model = WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER;
  webkit_web_context_set_cache_model(webkit_web_context_get_default(), model);
}

bool WebSession::clearCaches() {
  auto& made = sessions();
  for (const auto& [folder, session] : made) {
    // A timespan of 0 clears entries of any age.
    webkit_website_data_manager_clear(
        webkit_network_session_get_website_data_manager(session),
        static_cast<WebKitWebsiteDataTypes>(WEBKIT_WEBSITE_DATA_MEMORY_CACHE | WEBKIT_WEBSITE_DATA_DISK_CACHE), 0,
        nullptr, cleared, nullptr);
  }
  // True means clearing was started, not that it is done.
  return !made.empty();
}

}  // namespace platform::native
