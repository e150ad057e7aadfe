#pragma once
// The engine's store of loaded assets and its queued loader, one per player.
// Seven stores keyed by asset name (textures, atlases, sounds, sound
// channels, XML, objects, byte arrays); a queue of entries that loadQueue
// loads three at a time, each from the persistent cache under its name or
// else over HTTP, turned into records (".b" blocks), character atlases
// (".xmlpng"), MP3 bytes, textures, JSON objects, XML or bytes.
//
// Every entry of a run completes exactly once, also when it fails (nothing
// is stored then), so a run always ends with onProgress(1) unless it is
// cancelled. cancel() ends the runs under way (and empties the queue);
// runs started afterwards are not affected. A fetched file is cached only
// once it has been turned into its asset.
//
// This class is the facade: the work is done by its members, one job each:
// AssetStores (the stores), QueueRunner (the runs), AssetFetcher (cache,
// HTTP and image decoding), AssetProcessor (what each kind of file becomes),
// AtlasLoader (character atlases) and TextureRestores. Their callbacks are
// bound to this manager, so a manager that loads must be owned by a
// shared_ptr (loadQueue throws std::logic_error otherwise); nothing of it
// runs once it is gone.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/AssetQueueEntry.h"
#include "engine/assets/ContentRules.h"
#include "engine/assets/RawAsset.h"
#include "engine/assets/TextureOptions.h"
#include "engine/foundation/Logger.h"
#include "engine/model/AnimInfo.h"
#include "engine/model/BundleInfo.h"
#include "engine/model/BundleTextureAtlas.h"
#include "engine/model/SceneInfo.h"
#include "platform/core/EventDispatcher.h"

namespace platform {
class Sound;
class SoundChannel;
struct SoundTransform;
class Texture;
class TextureAtlas;
class XML;
}  // namespace platform

namespace tarvine {

class AssetFetcher;
class AssetProcessor;
class AssetStores;
class AtlasLoader;
class QueueRunner;
class TextureRestores;

class AssetManager : public platform::EventDispatcher {
  PLATFORM_OBJECT(AssetManager)
 public:
  using ProgressFn = std::function<void(double ratio)>;
  using RawAsset = tarvine::RawAsset;
  using RawFn = std::function<void(const RawAsset&)>;
  using QueueEntry = AssetQueueEntry;
  using TextureRef = std::shared_ptr<platform::Texture>;
  static constexpr const char* HTTP_RESPONSE_STATUS = "httpResponseStatus";
  static constexpr const char* NAME_REGEX = ContentRules::NAME_REGEX;

  explicit AssetManager(double scaleFactor = 1, bool useMipmaps = false, bool usePixelHitTest = false);
  ~AssetManager() override;

  void clear();
  void dispose();

  // Stores. A missing name reads as null. A names operation appends the
  // matching names to result (a new list when null), sorts the whole list
  // without regard to case and returns it (result, when given, holds it too).
  TextureRef getTexture(const std::string& name) const;
  // The textures of getTextureNames(prefix), appended to result in that order.
  std::vector<TextureRef> getTextures(const std::string& prefix = "",
                                      std::vector<TextureRef>* result = nullptr) const;
  std::vector<std::string> getTextureNames(const std::string& prefix = "",
                                           std::vector<std::string>* result = nullptr) const;
  std::shared_ptr<platform::TextureAtlas> getTextureAtlas(const std::string& name) const;
  std::shared_ptr<BundleTextureAtlas> getBundleTextureAtlas(const std::string& name) const;
  std::shared_ptr<platform::Sound> getSound(const std::string& name) const;
  std::vector<std::string> getSoundNames(const std::string& prefix = "",
                                         std::vector<std::string>* result = nullptr) const;
  std::shared_ptr<platform::SoundChannel> playSound(const std::string& name, double startTime = 0,
                                                    int loops = 0,
                                                    const platform::SoundTransform* transform = nullptr);
  std::shared_ptr<platform::XML> getXml(const std::string& name) const;
  std::vector<std::string> getXmlNames(const std::string& prefix = "",
                                       std::vector<std::string>* result = nullptr) const;
  platform::Value getObject(const std::string& name) const;
  std::shared_ptr<BundleInfo> getBundleInfo(const std::string& name) const;
  std::shared_ptr<AnimInfo> getAnimInfo(const std::string& name) const;
  std::shared_ptr<SceneInfo> getSceneInfo(const std::string& name) const;
  void addBundleInfo(const std::string& name, const std::shared_ptr<BundleInfo>& info);
  void addAnimInfo(const std::string& name, const std::shared_ptr<AnimInfo>& info);
  void addSceneInfo(const std::string& name, const std::shared_ptr<SceneInfo>& info);
  std::vector<std::string> getObjectNames(const std::string& prefix = "",
                                          std::vector<std::string>* result = nullptr) const;
  platform::ByteArrayRef getByteArray(const std::string& name) const;
  platform::ByteArrayRef getSoundByteArray(const std::string& name) const { return getByteArray(name); }
  std::vector<std::string> getByteArrayNames(const std::string& prefix = "",
                                             std::vector<std::string>* result = nullptr) const;

  void addTexture(const std::string& name, const TextureRef& texture);
  void addTextureAtlas(const std::string& name, const std::shared_ptr<platform::TextureAtlas>& atlas);
  void addBundleTextureAtlas(const std::string& name, const std::shared_ptr<BundleTextureAtlas>& atlas);
  void addSound(const std::string& name, const std::shared_ptr<platform::Sound>& sound);
  void addXml(const std::string& name, const std::shared_ptr<platform::XML>& xml);
  void addObject(const std::string& name, const platform::Value& object);
  void addByteArray(const std::string& name, const platform::ByteArrayRef& byteArray);
  void addSoundByteArray(const std::string& name, const platform::ByteArrayRef& b) { addByteArray(name, b); }

  void removeTexture(const std::string& name, bool dispose = true);
  void removeTextureAtlas(const std::string& name, bool dispose = true);
  void removeSound(const std::string& name);
  void removeXml(const std::string& name, bool dispose = true);
  void removeObject(const std::string& name);
  void removeByteArray(const std::string& name, bool dispose = true);

  // Appends the keys of any store that start with prefix to result, then
  // sorts the whole list without regard to case; returns result.
  template <class Map>
  static std::vector<std::string>& getDictionaryKeys(const Map& dictionary, const std::string& prefix,
                                                     std::vector<std::string>& result) {
    for (const auto& entry : dictionary)
      if (entry.first.rfind(prefix, 0) == 0) result.push_back(entry.first);
    sortNames(result);
    return result;
  }

  // Queue. An asset is a URL text (a file path or file:// URL included), a
  // host URLRequest, a platform::File (a missing one is logged and skipped,
  // a hidden one skipped, a folder queues its listing), a factory function
  // (its result becomes the asset), an array of assets, or a plain record
  // {"url", "name", "domain"}.
  void enqueue(const platform::Value& asset);
  // A File asset is queued as its URL, URI-decoded.
  std::string enqueueWithName(const platform::Value& asset, std::optional<std::string> name = std::nullopt,
                              const std::string& domain = "", const TextureOptions* options = nullptr);
  // Loads every entry queued so far. onProgress gets ratios from 0 to 1;
  // 1 once every entry has been processed.
  void loadQueue(ProgressFn onProgress);
  size_t numQueuedAssets() const { return mQueue.size(); }
  bool isLoading() const;
  bool canceled() const { return canceled_; }

  void cancel();
  void purgeQueue();
  void purge();

  // Fetches one raw asset: from the cache (no progress) or the network.
  void loadRawAsset(const std::string& name, const platform::Value& rawAsset,
                    const std::string& storageDomain, ProgressFn onProgress, RawFn onComplete);
  // Reads an inflated material block into records.
  void processBlock(platform::ByteArray& bytes);

  std::string getName(const platform::Value& rawAsset) const;
  static std::optional<std::string> getBasenameFromUrl(const std::string& url);
  static std::optional<std::string> getExtensionFromUrl(const std::string& url);
  static bool byteArrayStartsWith(const platform::ByteArray& bytes, char c);
  // rootUrl + "/" + the id cut 2/4/4/4/4/3, each piece followed by "/".
  static std::string convertIdToUrl(const std::string& id, const std::string& rootUrl);

  bool verbose() const { return mVerbose; }
  void setVerbose(bool v) { mVerbose = v; }
  bool useMipMaps() const { return mDefaultTextureOptions.mipMaps; }
  void setUseMipMaps(bool v) { mDefaultTextureOptions.mipMaps = v; }
  bool textureRepeat() const { return mDefaultTextureOptions.repeat; }
  void setTextureRepeat(bool v) { mDefaultTextureOptions.repeat = v; }
  double scaleFactor() const { return mDefaultTextureOptions.scale; }
  void setScaleFactor(double v) { mDefaultTextureOptions.scale = v; }
  const std::string& textureFormat() const { return mDefaultTextureOptions.format; }
  void setTextureFormat(const std::string& v) { mDefaultTextureOptions.format = v; }
  bool checkPolicyFile() const;
  void setCheckPolicyFile(bool v);
  bool keepAtlasXmls() const;
  void setKeepAtlasXmls(bool v);
  bool keepFontXmls() const;
  void setKeepFontXmls(bool v);
  int numConnections() const { return mNumConnections; }
  void setNumConnections(int v) { mNumConnections = v; }
  bool usePixelHitTest() const;
  void setUsePixelHitTest(bool v);
  int numLostTextures() const;
  int numRestoredTextures() const;

 protected:
  void log(const std::string& message) const;
  // The entries waiting for the next loadQueue.
  const std::vector<QueueEntry>& queue() const { return mQueue; }
  // Returns data unchanged: a hook for subclasses; the loading path does not call it.
  virtual platform::ByteArrayRef transformData(const platform::ByteArrayRef& data, const std::string& url);

 private:
  friend struct AssetManagerProbe;  // tests of the private helpers below

  static void sortNames(std::vector<std::string>& names);
  // newCallback when oldCallback is empty, oldCallback when newCallback is;
  // else a callback running newCallback, then oldCallback.
  static TextureOptions::ReadyFn prependCallback(TextureOptions::ReadyFn oldCallback,
                                                 TextureOptions::ReadyFn newCallback);
  // The first header of that name, or none.
  static std::optional<std::string> getHttpHeader(const std::vector<platform::URLRequestHeader>& headers,
                                                  const std::string& headerName);

  TextureOptions mDefaultTextureOptions;
  int mNumConnections = 3;
  bool mVerbose = true;
  bool canceled_ = false;
  std::vector<QueueEntry> mQueue;
  Logger logger;
  std::unique_ptr<AssetStores> stores_;
  std::unique_ptr<TextureRestores> restores_;
  std::unique_ptr<AssetFetcher> fetcher_;
  std::unique_ptr<AtlasLoader> atlasLoader_;
  std::unique_ptr<AssetProcessor> processor_;
  std::unique_ptr<QueueRunner> runner_;
  platform::Listener cancelListener_;
};

using AssetManagerRef = std::shared_ptr<AssetManager>;

}  // namespace tarvine
