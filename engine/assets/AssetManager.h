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

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/ContentRules.h"
#include "engine/foundation/Logger.h"
#include "engine/model/AnimInfo.h"
#include "engine/model/BundleInfo.h"
#include "engine/model/BundleTextureAtlas.h"
#include "engine/model/SceneInfo.h"
#include "platform/core/ByteArray.h"
#include "platform/core/EventDispatcher.h"
#include "platform/runtime/BitmapData.h"
#include "platform/runtime/Sound.h"
#include "platform/runtime/SoundChannel.h"
#include "platform/runtime/XML.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/Texture.h"
#include "platform/scene/TextureAtlas.h"

namespace platform {
class URLLoader;
class Loader;
class URLRequest;
}  // namespace platform

namespace tarvine {

// How textures of an entry are made; a private copy travels with each entry.
struct TextureOptions {
  double scale = 1;
  bool mipMaps = false;
  std::string format = "bgra";
  bool repeat = false;
  std::function<void(const platform::TextureRef&)> onReady;
};

class AssetManager : public platform::EventDispatcher {
  PLATFORM_OBJECT(AssetManager)
 public:
  using ProgressFn = std::function<void(double ratio)>;
  static constexpr const char* HTTP_RESPONSE_STATUS = "httpResponseStatus";
  static constexpr const char* NAME_REGEX = ContentRules::NAME_REGEX;

  // What one fetch produced: bytes, a decoded bitmap, or an object made by a
  // factory asset; all empty on failure.
  struct RawAsset {
    platform::ByteArrayRef bytes;
    platform::BitmapDataRef bitmap;
    platform::Value object;
    // For a fetched file: writes it to the persistent cache (called once the
    // asset has been made from it).
    std::function<void()> commit;
    bool empty() const { return !bytes && !bitmap && object.isNullish(); }
  };
  using RawFn = std::function<void(const RawAsset&)>;

  explicit AssetManager(double scaleFactor = 1, bool useMipmaps = false, bool usePixelHitTest = false);
  ~AssetManager() override;

  void clear();
  void dispose();

  // Stores. A missing name reads as null; names lists are sorted without regard to case.
  platform::TextureRef getTexture(const std::string& name) const;
  std::vector<platform::TextureRef> getTextures(const std::string& prefix = "") const;
  std::vector<std::string> getTextureNames(const std::string& prefix = "") const;
  platform::TextureAtlasRef getTextureAtlas(const std::string& name) const;
  BundleTextureAtlasRef getBundleTextureAtlas(const std::string& name) const;
  std::shared_ptr<platform::Sound> getSound(const std::string& name) const;
  std::vector<std::string> getSoundNames(const std::string& prefix = "") const;
  std::shared_ptr<platform::SoundChannel> playSound(const std::string& name, double startTime = 0,
                                                    int loops = 0,
                                                    const platform::SoundTransform* transform = nullptr);
  platform::XMLRef getXml(const std::string& name) const;
  std::vector<std::string> getXmlNames(const std::string& prefix = "") const;
  platform::Value getObject(const std::string& name) const;
  BundleInfoRef getBundleInfo(const std::string& name) const;
  std::shared_ptr<AnimInfo> getAnimInfo(const std::string& name) const;
  SceneInfoRef getSceneInfo(const std::string& name) const;
  void addBundleInfo(const std::string& name, const BundleInfoRef& info);
  void addAnimInfo(const std::string& name, const std::shared_ptr<AnimInfo>& info);
  void addSceneInfo(const std::string& name, const SceneInfoRef& info);
  std::vector<std::string> getObjectNames(const std::string& prefix = "") const;
  platform::ByteArrayRef getByteArray(const std::string& name) const;
  platform::ByteArrayRef getSoundByteArray(const std::string& name) const { return getByteArray(name); }
  std::vector<std::string> getByteArrayNames(const std::string& prefix = "") const;

  void addTexture(const std::string& name, const platform::TextureRef& texture);
  void addTextureAtlas(const std::string& name, const platform::TextureAtlasRef& atlas);
  void addBundleTextureAtlas(const std::string& name, const BundleTextureAtlasRef& atlas);
  void addSound(const std::string& name, const std::shared_ptr<platform::Sound>& sound);
  void addXml(const std::string& name, const platform::XMLRef& xml);
  void addObject(const std::string& name, const platform::Value& object);
  void addByteArray(const std::string& name, const platform::ByteArrayRef& byteArray);
  void addSoundByteArray(const std::string& name, const platform::ByteArrayRef& b) { addByteArray(name, b); }

  void removeTexture(const std::string& name, bool dispose = true);
  void removeTextureAtlas(const std::string& name, bool dispose = true);
  void removeSound(const std::string& name);
  void removeXml(const std::string& name, bool dispose = true);
  void removeObject(const std::string& name);
  void removeByteArray(const std::string& name, bool dispose = true);

  // Queue. An asset is a URL text (a file path or file:// URL included), a
  // host URLRequest, a factory function (its result becomes the asset), an
  // array of assets, or a plain record {"url", "name", "domain"}.
  void enqueue(const platform::Value& asset);
  std::string enqueueWithName(const platform::Value& asset, std::optional<std::string> name = std::nullopt,
                              const std::string& domain = "", const TextureOptions* options = nullptr);
  // Loads every entry queued so far. onProgress gets ratios from 0 to 1;
  // 1 once every entry has been processed.
  void loadQueue(ProgressFn onProgress);
  size_t numQueuedAssets() const { return mQueue.size(); }
  bool isLoading() const { return mNumLoadingQueues > 0; }
  bool canceled() const { return mCanceled; }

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
  bool checkPolicyFile() const { return mCheckPolicyFile; }
  void setCheckPolicyFile(bool v) { mCheckPolicyFile = v; }
  bool keepAtlasXmls() const { return mKeepAtlasXmls; }
  void setKeepAtlasXmls(bool v) { mKeepAtlasXmls = v; }
  bool keepFontXmls() const { return mKeepFontXmls; }
  void setKeepFontXmls(bool v) { mKeepFontXmls = v; }
  int numConnections() const { return mNumConnections; }
  void setNumConnections(int v) { mNumConnections = v; }
  bool usePixelHitTest() const { return mUsePixelHitTest; }
  void setUsePixelHitTest(bool v) { mUsePixelHitTest = v; }
  int numLostTextures() const { return mNumLostTextures; }
  int numRestoredTextures() const { return mNumRestoredTextures; }

 protected:
  void log(const std::string& message) const;

 private:
  struct QueueEntry {
    std::string name;
    platform::Value asset;
    std::string domain;
    TextureOptions options;
  };
  struct Run;
  using RunRef = std::shared_ptr<Run>;
  // One call of an entry's completion at most; later calls do nothing.
  using DoneFn = std::function<void()>;

  void loadNextQueueElement(const RunRef& run);
  void onElementLoaded(const RunRef& run, size_t index);
  void updateAssetProgress(const RunRef& run, size_t index, double p);
  void processXml(const RunRef& run, size_t i);
  void finishRun(const RunRef& run);
  void endRun(const RunRef& run);
  void processRawAsset(const RunRef& run, const QueueEntry& entry, size_t index);
  void process(const RunRef& run, const QueueEntry& entry, const RawAsset& asset, const DoneFn& onComplete);
  void processXmlValue(const RunRef& run, const std::string& name, const platform::XMLRef& xml);
  void asyncProcessXMLPNG(const RunRef& run, const QueueEntry& entry, const RawAsset& asset,
                          const DoneFn& onComplete);
  void onStorageLoaderComplete(const std::string& name, const std::string& url,
                               const platform::ByteArrayRef& bytes, const RawFn& onComplete);
  void decodeImage(const platform::ByteArrayRef& bytes, std::function<void(platform::BitmapDataRef)> done);
  void restoreImageTexture(const std::string& name, const platform::Value& rawAsset,
                           const std::weak_ptr<platform::ConcreteTexture>& texture);
  void countRestored();
  // Runs a completion now while the application is active, else on activation.
  void whenActive(std::function<void()> fn);
  bool isCancelled(const RunRef& run) const;
  std::function<void()> guard(std::function<void()> fn) const;

  template <class Map>
  static std::vector<std::string> namesOf(const Map& store, const std::string& prefix);

  platform::SceneGraph* mSceneGraph = nullptr;
  int mNumLostTextures = 0;
  int mNumRestoredTextures = 0;
  int mNumLoadingQueues = 0;
  TextureOptions mDefaultTextureOptions;
  bool mCheckPolicyFile = false;
  bool mKeepAtlasXmls = false;
  bool mKeepFontXmls = false;
  int mNumConnections = 3;
  bool mVerbose = true;
  std::vector<QueueEntry> mQueue;
  std::map<std::string, platform::TextureRef> mTextures;
  std::map<std::string, platform::ObjectRef> mAtlases;  // scene-graph atlases and character atlases
  std::map<std::string, std::shared_ptr<platform::Sound>> mSounds;
  std::map<std::string, std::shared_ptr<platform::SoundChannel>> mSoundChannels;
  std::map<std::string, platform::XMLRef> mXmls;
  std::map<std::string, platform::Value> mObjects;
  std::map<std::string, platform::ByteArrayRef> mByteArrays;
  bool mUsePixelHitTest = false;
  bool mCanceled = false;
  std::vector<RunRef> mRuns;  // runs under way
  std::set<std::shared_ptr<platform::URLLoader>> mUrlLoaders;
  std::set<std::shared_ptr<platform::Loader>> mLoaders;
  platform::Listener mCancelListener;
  std::shared_ptr<int> mAlive = std::make_shared<int>(0);
  Logger logger;
};

using AssetManagerRef = std::shared_ptr<AssetManager>;

}  // namespace tarvine
