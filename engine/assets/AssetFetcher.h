#pragma once
// Fetches the raw asset of one queue entry: a factory asset is called, a
// URL is answered from the persistent cache under the entry's name with the
// URL's extension (and domain) or else loaded over HTTP. What was fetched is handed on as bytes or,
// when it is an image (ContentRules::isImage: one decision for fetched and
// cached files), as a decoded bitmap. Every failure (an HTTP status other
// than 2xx, an empty reply, an I/O or security error, an image that does not
// decode) ends the fetch with an empty result; I/O and security errors and
// undecodable images are also reported with their event ("ioError",
// "securityError") on the owner. Each fetch ends exactly once. Results are
// handed on only while the application is active. Only a reply the cache
// takes (ContentRules::isCacheable) is written to it, once the asset has been
// made from it.
//
// The fetcher belongs to an owner (the AssetManager) that keeps it as a
// member: every callback it registers is bound to that owner, so nothing
// runs once the owner is gone.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/assets/RawAsset.h"
#include "engine/foundation/Logger.h"
#include "platform/core/Callable.h"
#include "platform/core/EventDispatcher.h"

namespace platform {
class Loader;
}  // namespace platform

namespace tarvine {

class AssetFetcher {
 public:
  using ProgressFn = std::function<void(double ratio)>;
  using RawFn = std::function<void(const RawAsset&)>;
  using BitmapFn = platform::Callable<void(platform::BitmapDataRef)>;

  AssetFetcher(platform::EventDispatcher& owner, const Logger& logger);
  ~AssetFetcher();
  AssetFetcher(const AssetFetcher&) = delete;
  AssetFetcher& operator=(const AssetFetcher&) = delete;

  // Fetches a raw asset (see above); onProgress (may be empty) gets the
  // fetched fraction of a network load, a cache hit reports none.
  void fetch(const std::string& name, const platform::Value& rawAsset, const std::string& storageDomain,
             ProgressFn onProgress, RawFn onComplete);
  // Hands on bytes taken from the cache, decoded when they are an image.
  void fromCache(const std::string& name, const std::string& url, const platform::ByteArrayRef& bytes,
                 RawFn onComplete);
  // Decodes image bytes; done gets null when they are no image.
  void decodeBitmap(const platform::ByteArrayRef& bytes, BitmapFn done);
  // Runs fn now while the application is active, else when it is again.
  void whenActive(platform::Callable<void()> fn);

  bool checkPolicyFile() const { return checkPolicyFile_; }
  void setCheckPolicyFile(bool v) { checkPolicyFile_ = v; }

  // The key a fetched file is cached under: the entry's name with the URL's
  // extension (unless the name already ends with it), so that files sharing
  // a name (an atlas's XML description and its picture) never share an entry.
  static std::string cacheKey(const std::string& name, const std::string& url);

  // The URL of a raw asset given as text or URLRequest; empty otherwise.
  static std::string urlOf(const platform::Value& rawAsset);

 private:
  struct Load;

  void load(const std::string& name, const platform::Value& rawAsset, const std::string& url,
            const std::string& storageDomain, ProgressFn onProgress, RawFn onComplete);
  void onLoadComplete(Load& load);
  void onLoadFailed(Load& load, platform::Event& event);
  void finishLoad(Load& load, RawAsset asset);
  // The one way bytes become a delivered asset: a decoded bitmap when
  // isImage says so, else the bytes themselves. A failed decode is logged,
  // "ioError" is dispatched with reportAs, and the result is empty.
  void deliverBytes(const platform::ByteArrayRef& bytes, bool image, const std::string& reportAs,
                    std::function<void()> commit, RawFn deliver);
  void deliver(const RawFn& onComplete, RawAsset asset);

  platform::EventDispatcher& owner_;
  const Logger& logger_;
  bool checkPolicyFile_ = false;
  std::map<const Load*, std::unique_ptr<Load>> loads_;                             // network loads in flight
  std::map<const platform::Loader*, std::shared_ptr<platform::Loader>> decoders_;  // image decodes in flight
};

}  // namespace tarvine
