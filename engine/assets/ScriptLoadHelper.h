#pragma once
// Fetches a film container by URL through the request queue, keeps the
// newer of the downloaded and the cached copy (domain "script"), and hands
// it over opened. Exactly one of the two callbacks is called: onComplete
// with the container, or onError with an error object {errId, errMsg} (the
// request queue's, the film service's, or one saying the reply could not be
// read as a film).

#include <functional>
#include <string>

#include "engine/assets/AssetManager.h"
#include "engine/foundation/Logger.h"
#include "engine/model/MergeFileBlock.h"

namespace tarvine {

class ScriptLoadHelper {
 public:
  static constexpr int ERROR_FILM_UNREADABLE_ID = -9003;
  using CompleteFn = std::function<void(const MergeFileBlockRef& block, bool fromLocal)>;
  using ErrorFn = std::function<void(const platform::Value& error)>;

  explicit ScriptLoadHelper(AssetManagerRef assetManager);
  void load(const std::string& url, const std::string& id, const platform::Value& requestHeaders,
            CompleteFn onComplete, ErrorFn onError);

  // The "timestamp" of a container's header item ("0"), or 0.
  static int32_t headerTimestamp(const platform::ByteArray& inflated);

 private:
  void loadScriptBlockByUrl(const std::string& url, const std::string& id,
                            const platform::Value& requestHeaders, CompleteFn callbackHandler,
                            ErrorFn errorHandler);

  AssetManagerRef mAssetManager;
  Logger logger;
};

}  // namespace tarvine
