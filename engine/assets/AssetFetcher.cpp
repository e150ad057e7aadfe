/*
 * Turns one queue entry, given as a factory function, a URL or a request, into a RawAsset handed
 * to onComplete. A factory is called, while a URL is looked up in the cache first and loaded from
 * the network if absent. Bytes from either source meet in deliverBytes, which decodes images and
 * passes other data through. Results leave through deliver, which waits until the application is
 * active. A failure ends in an empty asset rather than no callback, so the caller's queue can go
 * on.
 */
#include "engine/assets/AssetFetcher.h"

#include "engine/assets/AssetErrors.h"
#include "engine/assets/ContentRules.h"
#include "engine/assets/StorageManager.h"
#include "platform/core/RunLoop.h"
#include "platform/runtime/ErrorEvent.h"
#include "platform/runtime/HTTPStatusEvent.h"
#include "platform/runtime/Loader.h"
#include "platform/runtime/NativeApplication.h"
#include "platform/runtime/ProgressEvent.h"
#include "platform/runtime/URLLoader.h"
#include "platform/runtime/URLRequest.h"

namespace tarvine {

using platform::ByteArray;
using platform::ByteArrayRef;
using platform::Event;
using platform::RunLoop;
using platform::Value;

namespace {
constexpr const char* kUndecodable = "IO error: Error #2124: Loaded file is an unknown type.";
}  // namespace

// One network load: its loader and what its events have told so far.
struct AssetFetcher::Load {
  std::string name;
  std::string url;
  std::string storageDomain;
  ProgressFn onProgress;
  RawFn onComplete;
  std::shared_ptr<platform::URLLoader> loader = std::make_shared<platform::URLLoader>();
  // Stays 200 if no status event arrives, so such a load is judged by its data alone.
  int httpStatus = 200;
  std::optional<std::string> urlExtension;
  // Filled from the response headers when the URL shows no extension.
  std::optional<std::string> contentExtension;
};

AssetFetcher::AssetFetcher(platform::EventDispatcher& owner, const Logger& logger)
    : owner_(owner), logger_(logger) {}

AssetFetcher::~AssetFetcher() = default;

// Adds the URL's extension to the name unless it is already there: "hero" loaded from a .png URL
// becomes "hero.png", and "hero.png" is left alone. fetch and onLoadComplete must both use this
// key, or a stored reply would not be found again.
std::string AssetFetcher::cacheKey(const std::string& name, const std::string& url) {
  auto extension = ContentRules::extensionFromUrl(url);
  if (!extension || extension->empty()) return name;
  std::string suffix = "." + *extension;
  // The size test must come first: for a name shorter than the suffix the subtraction would wrap
  // around and compare would throw.
  if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
    return name;
  return name + suffix;
}

// An empty result means the value is neither text nor a request, which fetch treats as
// unsupported.
std::string AssetFetcher::urlOf(const Value& rawAsset) {
  if (rawAsset.isString()) return rawAsset.str();
  if (auto req = rawAsset.as<platform::URLRequest>()) return req->url;
  return {};
}

void AssetFetcher::whenActive(platform::Callable<void()> fn) {
  platform::NativeApplication::nativeApplication()->callWhenActive(std::move(fn));
}

// The asset is copied into the callback, because the wait for an active application can outlast
// the caller's variables.
void AssetFetcher::deliver(const RawFn& onComplete, RawAsset asset) {
  whenActive(platform::callable_fn(&owner_, [onComplete, asset] { onComplete(asset); }));
}

void AssetFetcher::fetch(const std::string& name, const Value& rawAsset, const std::string& storageDomain,
                         ProgressFn onProgress, RawFn onComplete) {
  if (rawAsset.isFunction()) {
    // The one-millisecond timer lets fetch return before the factory runs, so onComplete is not
    // called from inside fetch. The cached and unsupported branches do the same.
    RunLoop::main().setTimeout(1, platform::callable_fn(&owner_, [this, rawAsset, name, onComplete] {
                                 RawAsset asset;
                                 try {
                                   // If the factory throws, asset is still empty and is delivered
                                   // that way after the log line.
                                   asset.object = rawAsset.call({});
                                 } catch (const std::exception& e) {
                                   logger_.error(AssetErrors::kAssetUnprocessable,
                                                 "Could not create asset '" + name + "': " + e.what());
                                 }
                                 deliver(onComplete, asset);
                               }));
    return;
  }
  std::string url = urlOf(rawAsset);
  if (url.empty()) {
    // Neither a URL nor a factory: nothing to fetch, the entry ends empty.
    logger_.debug("Ignoring unsupported asset '" + name + "'");
    RunLoop::main().setTimeout(
        1, platform::callable_fn(&owner_, [this, onComplete] { deliver(onComplete, {}); }));
    return;
  }
  ByteArrayRef cached;
  // An exception from the cache leaves cached null, so an unreadable entry costs a network load
  // and not the asset.
  try {
    cached = StorageManager::instance().getByteArray(cacheKey(name, url), storageDomain);
  } catch (const std::exception& e) {
    logger_.debug("Unreadable cache entry of '" + name + "' ignored: " + e.what());
  }
  if (cached) {
    RunLoop::main().setTimeout(1, platform::callable_fn(&owner_, [this, name, url, cached, onComplete] {
                                 fromCache(name, url, cached, onComplete);
                               }));
    return;
  }
  load(name, rawAsset, url, storageDomain, std::move(onProgress), std::move(onComplete));
}

// Passes no commit function, since these bytes are in the cache already.
void AssetFetcher::fromCache(const std::string& name, const std::string& url, const ByteArrayRef& bytes,
                             RawFn onComplete) {
  // A cached file has no Content-Type: the URL's extension, else the signature.
  bool image = ContentRules::isImage(name, ContentRules::extensionFromUrl(url), std::nullopt, *bytes);
  deliverBytes(bytes, image, name, nullptr, std::move(onComplete));
}

void AssetFetcher::load(const std::string& name, const Value& rawAsset, const std::string& url,
                        const std::string& storageDomain, ProgressFn onProgress, RawFn onComplete) {
  auto owned = std::make_unique<Load>();
  // The raw pointer stays valid after the move into loads_: the Load is on the heap and just its
  // ownership changes hands. It also serves as the map key by which the load is erased.
  Load* l = owned.get();
  l->name = name;
  l->url = url;
  l->storageDomain = storageDomain;
  l->onProgress = std::move(onProgress);
  l->onComplete = std::move(onComplete);
  l->urlExtension = ContentRules::extensionFromUrl(url);
  loads_.emplace(l, std::move(owned));

  // The listeners are bound to the owner; the load they name lives in
  // loads_ (and its loader with it) until it finishes.
  platform::URLLoader& loader = *l->loader;
  loader.addEventListener(
      platform::HTTPStatusEvent::HTTP_RESPONSE_STATUS, platform::callable_fn(&owner_, [this, l](Event& e) {
        auto& status = static_cast<platform::HTTPStatusEvent&>(e);
        l->httpStatus = status.status();
        if (!ContentRules::isContentStatus(l->httpStatus))
          logger_.error(l->httpStatus, "http request error! status:=" + std::to_string(l->httpStatus));
        // The URL's extension takes precedence; the header is consulted only when there is none.
        if (!l->urlExtension) l->contentExtension = ContentRules::mediaExtension(status.responseHeaders());
      }));
  loader.addEventListener("progress", platform::callable_fn(&owner_, [l](Event& e) {
                            auto& p = static_cast<platform::ProgressEvent&>(e);
                            // A total of zero means the size is unknown, and dividing by it would
                            // give no usable progress.
                            if (l->onProgress && p.bytesTotal() > 0)
                              l->onProgress(p.bytesLoaded() / p.bytesTotal());
                          }));
  auto failed = platform::callable_fn<void(Event&)>(&owner_, [this, l](Event& e) { onLoadFailed(*l, e); });
  loader.addEventListener(platform::ErrorEvent::IO_ERROR, failed);
  loader.addEventListener("securityError", failed);
  loader.addEventListener("complete",
                          platform::callable_fn(&owner_, [this, l](Event&) { onLoadComplete(*l); }));

  auto request = rawAsset.as<platform::URLRequest>();
  // A request is passed on whole, so settings other than its URL are kept; plain text gets a
  // default request.
  loader.load(request ? *request : platform::URLRequest(url));
  logger_.debug("URLLoader:=" + url);
}

void AssetFetcher::onLoadFailed(Load& l, Event& e) {
  auto& err = static_cast<platform::ErrorEvent&>(e);
  bool io = e.type() == platform::ErrorEvent::IO_ERROR;
  logger_.error(err.errorID(), (io ? "IO error: " : "security error: ") + err.text());
  // Has to precede finishLoad, which destroys l and the URL read here.
  owner_.dispatchEventWith(io ? "ioError" : "securityError", false, Value(l.url));
  finishLoad(l, {});
}

void AssetFetcher::onLoadComplete(Load& l) {
  ByteArrayRef bytes = l.loader->data();
  if (!bytes) return finishLoad(l, {});
  // Only a 2xx reply with data is content: an error status, a redirect that
  // was not followed or an empty reply ends the fetch empty.
  if (!ContentRules::isContentStatus(l.httpStatus) || bytes->length() == 0) {
    bytes->clear();
    return finishLoad(l, {});
  }
  // Kept aside in the cache's stored (compressed) form, and written to the
  // cache once the asset has been made from it: never a second plain copy,
  // and only a reply the cache takes.
  auto& storage = StorageManager::instance();
  // Packed now because deliverBytes clears the plain bytes once an image is decoded. With the
  // cache disabled or a reply it does not take, packed is null and no commit function is made.
  ByteArrayRef packed = storage.enabled() && ContentRules::isCacheable(l.httpStatus, *bytes)
                            ? storage.packByteArray(*bytes)
                            : nullptr;
  std::function<void()> commit;
  if (packed) {
    // Captures copies of the key and the domain, since l is erased long before this can run.
    commit = [packed, key = cacheKey(l.name, l.url), domain = l.storageDomain] {
      StorageManager::instance().putPackedByteArray(key, packed, 0, domain);
    };
  }
  bool image = ContentRules::isImage(l.name, l.urlExtension, l.contentExtension, *bytes);
  std::string url = l.url;
  // The callback and the URL are taken out of l before the erase below frees it.
  RawFn onComplete = std::move(l.onComplete);
  loads_.erase(&l);  // the loader is done; l is gone from here on
  deliverBytes(bytes, image, url, std::move(commit), std::move(onComplete));
}

// Ends a load without content. The callback is moved out first because erasing the entry destroys
// the Load that holds it.
void AssetFetcher::finishLoad(Load& l, RawAsset asset) {
  RawFn onComplete = std::move(l.onComplete);
  loads_.erase(&l);
  deliver(onComplete, std::move(asset));
}

// Data that is not an image is delivered with its bytes. An image is delivered as a bitmap without
// them, or, if it cannot be decoded, as an empty asset after an ioError event naming reportAs. The
// commit function travels with the asset for the receiver to run; a failed decode drops it, so an
// undecodable reply is not cached.
void AssetFetcher::deliverBytes(const ByteArrayRef& bytes, bool image, const std::string& reportAs,
                                std::function<void()> commit, RawFn onComplete) {
  if (!image) return deliver(onComplete, RawAsset{bytes, nullptr, Value(), std::move(commit)});
  decodeBitmap(bytes, platform::callable_fn(&owner_, [this, bytes, reportAs, commit,
                                                      onComplete](platform::BitmapDataRef bitmap) {
                 // The encoded bytes have served their purpose whether or not the decode worked,
                 // so their memory is released before delivery.
                 bytes->clear();
                 if (!bitmap) {
                   logger_.error(platform::Loader::UNKNOWN_FILE_TYPE, kUndecodable);
                   owner_.dispatchEventWith("ioError", false, Value(reportAs));
                   return deliver(onComplete, {});
                 }
                 deliver(onComplete, RawAsset{nullptr, bitmap, Value(), commit});
               }));
}

void AssetFetcher::decodeBitmap(const ByteArrayRef& bytes, BitmapFn done) {
  auto loader = std::make_shared<platform::Loader>();
  platform::Loader* l = loader.get();
  // Keeps the loader alive while it decodes, as the local pointer ends with this function.
  decoders_.emplace(l, loader);
  auto finish = [this, l, done](bool ok) {
    // The bitmap is fetched before the erase, which gives up the map's hold on the loader.
    platform::BitmapDataRef bitmap = ok ? l->content() : nullptr;
    decoders_.erase(l);
    done(bitmap);
  };
  loader->addEventListener("complete", platform::callable_fn(&owner_, [finish](Event&) { finish(true); }));
  loader->addEventListener("ioError", platform::callable_fn(&owner_, [finish](Event&) { finish(false); }));
  // Called after both listeners are attached, so neither outcome can be missed.
  loader->loadBytes(*bytes, platform::LoaderContext{checkPolicyFile_, "onLoad"});
}

}  // namespace tarvine
