/*
 * Turns the reply to a film request into an opened container. The reply is checked for being null,
 * an error object or without bytes, then inflated in place and weighed against the cached copy by
 * header timestamp. The winner is opened, and a winning download is also written to the cache.
 * Failures reach the caller as an error value, built by unreadable() unless the reply brought its
 * own.
 */
#include "engine/assets/ScriptLoadHelper.h"

#include "engine/assets/NetworkManager.h"
#include "engine/assets/ResUtils.h"
#include "engine/assets/StorageManager.h"
#include "engine/foundation/Json.h"

namespace tarvine {

using platform::ByteArray;
using platform::ByteArrayRef;
using platform::Value;

namespace {
Value unreadable(const std::string& why, const std::string& url) {
  return Value::map({{"errId", Value(ScriptLoadHelper::ERROR_FILM_UNREADABLE_ID)},
                     {"errMsg", Value("film could not be read: " + why + ", url=" + url)}});
}
}  // namespace

ScriptLoadHelper::ScriptLoadHelper(AssetManagerRef assetManager)
    : mAssetManager(std::move(assetManager)), logger(Logger::getLogger(this)) {}

void ScriptLoadHelper::load(const std::string& url, const std::string& id, const Value& requestHeaders,
                            CompleteFn onComplete, ErrorFn onError) {
  loadScriptBlockByUrl(url, id, requestHeaders, std::move(onComplete), std::move(onError));
}

// Opens a container over a copy of the bytes, so the caller's array stays as it was for the real
// opening later. A header that is absent, has no content or cannot be decoded gives 0, which loses
// to any positive timestamp.
int32_t ScriptLoadHelper::headerTimestamp(const ByteArray& inflated) {
  try {
    ByteArray copy(inflated.vector());
    MergeFileBlock block(copy, false);
    MergeFileItemRef header = block.getFileBlock("0");
    if (!header || !header->content) return 0;
    Value json = Json::decode(
        std::string_view(reinterpret_cast<const char*>(header->content->data()), header->content->length()));
    return json.get("timestamp").toInt32();
  } catch (const std::exception&) {
    return 0;
  }
}

void ScriptLoadHelper::loadScriptBlockByUrl(const std::string& url, const std::string& id,
                                            const Value& requestHeaders, CompleteFn callbackHandler,
                                            ErrorFn errorHandler) {
  auto error = [errorHandler](const Value& e) {
    if (errorHandler) errorHandler(e);
  };
  if (!ResUtils::isMaterialId(id)) {
    logger.warn("refused film id", id);
    error(unreadable("the film id is not a material id", url));
    return;
  }
  // The reply handler captures a copy of the logger and no pointer to this helper, so the helper
  // need not live until the reply comes.
  Logger log = logger;
  NetworkManager::instance().loadUrlRequestHeaders(
      url, requestHeaders, nullptr,
      [url, id, callbackHandler, error, log](const Value& result) {
        if (result.isNullish()) {
          error(unreadable("no reply", url));
          return;
        }
        if (result.isMap() && result.has("errId")) {
          // An errId equal to 0 signals no error, yet a map still is not film bytes, so it becomes
          // an unreadable-film error; another errId is passed on unchanged.
          if (result.get("errId").looseEquals(Value(0))) {
            error(unreadable("the reply holds no film", url));
          } else {
            error(result);
          }
          return;
        }
        ByteArrayRef download = result.bytes();
        if (!download) {
          error(unreadable("the reply holds no film", url));
          return;
        }
        try {
          download->setPosition(0);
          download->uncompress(MergeFileBlock::MAX_INFLATED_LENGTH);
          ByteArrayRef copy = download;
          ByteArrayRef cached;
          try {
            cached = StorageManager::instance().getByteArray(id, "script");
          } catch (const std::exception& e) {
            log.warn("unreadable cached film ignored", id, e.what());
          }
          // The cached copy wins only when it is newer than the download.
          if (cached && headerTimestamp(*cached) > headerTimestamp(*download)) copy = cached;
          auto block = std::make_shared<MergeFileBlock>(*copy, false);
          // putByteArray stores a compressed copy, so clearing the bytes below leaves the cache
          // entry whole. A winning cached copy is already stored.
          if (copy != cached) StorageManager::instance().putByteArray(id, copy, 0, "script");
          copy->setPosition(0);
          copy->clear();
          if (callbackHandler) callbackHandler(block, false);
        } catch (const std::exception& e) {
          error(unreadable(e.what(), url));
        }
      },
      false);
}

}  // namespace tarvine
