#include "engine/assets/AssetManager.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "engine/assets/StorageManager.h"
#include "engine/foundation/Json.h"
#include "engine/model/AtlasContainer.h"
#include "engine/model/MergeFileBlock.h"
#include "engine/model/TextureAtlasesInfo.h"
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
constexpr double PROGRESS_PART_ASSETS = 0.9;
constexpr double PROGRESS_PART_XMLS = 1.0 - PROGRESS_PART_ASSETS;

bool endsWith(const std::string& s, const char* suffix) {
  size_t n = std::char_traits<char>::length(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

void sortCaseInsensitive(std::vector<std::string>& names) {
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
  });
}

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
  for (size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size())
    s.replace(pos, from.size(), to);
  return s;
}

// The URL of a raw asset given as text or URLRequest; empty otherwise.
std::string urlOf(const Value& rawAsset) {
  if (rawAsset.isString()) return rawAsset.str();
  if (auto req = rawAsset.as<platform::URLRequest>()) return req->url;
  return {};
}
}  // namespace

struct AssetManager::Run {
  ProgressFn onProgress;
  std::vector<QueueEntry> assetInfos;
  size_t assetCount = 0;
  std::vector<double> assetProgress;
  size_t assetIndex = 0;
  std::vector<platform::XMLRef> xmls;
  bool cancelled = false;
  bool ended = false;
};

const platform::ClassInfo& AssetManager::staticClassInfo() {
  static const platform::ClassInfo info =
      platform::ClassBuilder<AssetManager>("AssetManager", &EventDispatcher::staticClassInfo())
          .prop("verbose", &AssetManager::verbose, &AssetManager::setVerbose)
          .prop("scaleFactor", &AssetManager::scaleFactor, &AssetManager::setScaleFactor)
          .prop("numConnections", &AssetManager::numConnections, &AssetManager::setNumConnections)
          .prop("usePixelHitTest", &AssetManager::usePixelHitTest, &AssetManager::setUsePixelHitTest)
          .prop("isLoading", &AssetManager::isLoading)
          .build();
  return info;
}

AssetManager::AssetManager(double scaleFactor, bool useMipmaps, bool usePixelHitTest)
    : mUsePixelHitTest(usePixelHitTest), logger(Logger::getLogger(this)) {
  mDefaultTextureOptions.scale = scaleFactor;
  mDefaultTextureOptions.mipMaps = useMipmaps;
  mCancelListener = on("cancel", [this](Event&) { cancel(); });
}

AssetManager::~AssetManager() {
  for (auto& run : mRuns) run->cancelled = true;
}

void AssetManager::log(const std::string& message) const {
  logger.debug(message);
}

std::function<void()> AssetManager::guard(std::function<void()> fn) const {
  std::weak_ptr<int> alive = mAlive;
  return [alive, fn = std::move(fn)] {
    if (!alive.expired()) fn();
  };
}

void AssetManager::whenActive(std::function<void()> fn) {
  platform::NativeApplication::nativeApplication()->callWhenActive(guard(std::move(fn)));
}

bool AssetManager::isCancelled(const RunRef& run) const {
  return run && run->cancelled;
}

// ---------------------------------------------------------------- stores

namespace {
void disposeAtlas(const platform::ObjectRef& atlas) {
  if (auto scene = std::dynamic_pointer_cast<platform::TextureAtlas>(atlas))
    scene->dispose();
  else if (auto own = std::dynamic_pointer_cast<TextureAtlas>(atlas))
    own->dispose();
}

// Stores a value under its name; a value it replaces is released.
template <class Map, class V, class Release>
void putInStore(const Logger& logger, Map& store, const std::string& name, const V& value,
                const std::string& kind, const char* warning, Release release) {
  logger.debug("Adding " + kind + " '" + name + "'");
  auto it = store.find(name);
  if (it != store.end()) {
    logger.debug(warning);
    if (it->second != value) release(it->second);
  }
  store[name] = value;
}

// Removes a name, releasing its value when asked.
template <class Map, class Release>
void takeFromStore(const Logger& logger, Map& store, const std::string& name, const std::string& kind,
                   bool dispose, Release release) {
  logger.debug("Removing " + kind + " '" + name + "'");
  auto it = store.find(name);
  if (it == store.end()) return;
  if (dispose) release(it->second);
  store.erase(it);
}

template <class T>
void disposeRef(const std::shared_ptr<T>& p) {
  if (p) p->dispose();
}
void clearBytes(const ByteArrayRef& b) {
  if (b) b->clear();
}
template <class T>
void keep(const T&) {}

constexpr const char* kReplaceAtlas =
    "Warning: name was already in use; the previous atlas will be replaced.";
constexpr const char* kReplaceSound =
    "Warning: name was already in use; the previous sound will be replaced.";
}  // namespace

template <class Map>
std::vector<std::string> AssetManager::namesOf(const Map& store, const std::string& prefix) {
  std::vector<std::string> names;
  for (const auto& [name, v] : store)
    if (name.rfind(prefix, 0) == 0) names.push_back(name);
  sortCaseInsensitive(names);
  return names;
}

platform::TextureRef AssetManager::getTexture(const std::string& name) const {
  auto it = mTextures.find(name);
  if (it != mTextures.end()) return it->second;
  for (const auto& [atlasName, atlas] : mAtlases) {
    if (auto scene = std::dynamic_pointer_cast<platform::TextureAtlas>(atlas)) {
      if (auto texture = scene->getTexture(name)) return texture;
    }
  }
  return nullptr;
}

std::vector<std::string> AssetManager::getTextureNames(const std::string& prefix) const {
  std::vector<std::string> names;
  for (const auto& [name, t] : mTextures)
    if (name.rfind(prefix, 0) == 0) names.push_back(name);
  for (const auto& [atlasName, atlas] : mAtlases) {
    if (auto scene = std::dynamic_pointer_cast<platform::TextureAtlas>(atlas)) {
      for (auto& n : scene->getNames(prefix)) names.push_back(n);
    }
  }
  sortCaseInsensitive(names);
  return names;
}

std::vector<platform::TextureRef> AssetManager::getTextures(const std::string& prefix) const {
  std::vector<platform::TextureRef> result;
  for (const auto& name : getTextureNames(prefix)) result.push_back(getTexture(name));
  return result;
}

platform::TextureAtlasRef AssetManager::getTextureAtlas(const std::string& name) const {
  auto it = mAtlases.find(name);
  return it == mAtlases.end() ? nullptr : std::dynamic_pointer_cast<platform::TextureAtlas>(it->second);
}

BundleTextureAtlasRef AssetManager::getBundleTextureAtlas(const std::string& name) const {
  auto it = mAtlases.find(name);
  return it == mAtlases.end() ? nullptr : std::dynamic_pointer_cast<BundleTextureAtlas>(it->second);
}

std::shared_ptr<platform::Sound> AssetManager::getSound(const std::string& name) const {
  auto it = mSounds.find(name);
  return it == mSounds.end() ? nullptr : it->second;
}

std::vector<std::string> AssetManager::getSoundNames(const std::string& prefix) const {
  return namesOf(mSounds, prefix);
}

std::shared_ptr<platform::SoundChannel> AssetManager::playSound(const std::string& name, double startTime,
                                                                int loops,
                                                                const platform::SoundTransform* transform) {
  auto sound = getSound(name);
  if (!sound) return nullptr;
  auto channel = sound->play(startTime, loops, transform);
  log("Adding soundchannel '" + name + "'");
  if (mSoundChannels.count(name))
    log("Warning: name was already in use; the previous sound will be replaced.");
  mSoundChannels[name] = channel;
  return channel;
}

platform::XMLRef AssetManager::getXml(const std::string& name) const {
  auto it = mXmls.find(name);
  return it == mXmls.end() ? nullptr : it->second;
}

std::vector<std::string> AssetManager::getXmlNames(const std::string& prefix) const {
  return namesOf(mXmls, prefix);
}

Value AssetManager::getObject(const std::string& name) const {
  auto it = mObjects.find(name);
  return it == mObjects.end() ? Value(nullptr) : it->second;
}

BundleInfoRef AssetManager::getBundleInfo(const std::string& name) const {
  return getObject(name).as<BundleInfo>();
}
std::shared_ptr<AnimInfo> AssetManager::getAnimInfo(const std::string& name) const {
  return getObject(name).as<AnimInfo>();
}
SceneInfoRef AssetManager::getSceneInfo(const std::string& name) const {
  return getObject(name).as<SceneInfo>();
}

void AssetManager::addBundleInfo(const std::string& name, const BundleInfoRef& info) {
  addObject(name, Value(info));
}
void AssetManager::addAnimInfo(const std::string& name, const std::shared_ptr<AnimInfo>& info) {
  addObject(name, Value(info));
}
void AssetManager::addSceneInfo(const std::string& name, const SceneInfoRef& info) {
  addObject(name, Value(info));
}

std::vector<std::string> AssetManager::getObjectNames(const std::string& prefix) const {
  return namesOf(mObjects, prefix);
}

ByteArrayRef AssetManager::getByteArray(const std::string& name) const {
  auto it = mByteArrays.find(name);
  return it == mByteArrays.end() ? nullptr : it->second;
}

std::vector<std::string> AssetManager::getByteArrayNames(const std::string& prefix) const {
  return namesOf(mByteArrays, prefix);
}

void AssetManager::addTexture(const std::string& name, const platform::TextureRef& texture) {
  putInStore(logger, mTextures, name, texture, "texture",
             "Warning: name was already in use; the previous texture will be replaced.",
             disposeRef<platform::Texture>);
}

void AssetManager::addTextureAtlas(const std::string& name, const platform::TextureAtlasRef& atlas) {
  putInStore(logger, mAtlases, name, platform::ObjectRef(atlas), "texture atlas", kReplaceAtlas,
             disposeAtlas);
}

void AssetManager::addBundleTextureAtlas(const std::string& name, const BundleTextureAtlasRef& atlas) {
  putInStore(logger, mAtlases, name, platform::ObjectRef(atlas), "texture atlas", kReplaceAtlas,
             disposeAtlas);
}

void AssetManager::addSound(const std::string& name, const std::shared_ptr<platform::Sound>& sound) {
  putInStore(logger, mSounds, name, sound, "sound", kReplaceSound, keep<std::shared_ptr<platform::Sound>>);
}

void AssetManager::addXml(const std::string& name, const platform::XMLRef& xml) {
  putInStore(logger, mXmls, name, xml, "XML",
             "Warning: name was already in use; the previous XML will be replaced.",
             disposeRef<platform::XML>);
}

void AssetManager::addObject(const std::string& name, const Value& object) {
  logger.debug("Adding object '" + name + "'");
  if (mObjects.count(name))
    logger.debug("Warning: name was already in use; the previous object will be replaced.");
  mObjects[name] = object;
}

void AssetManager::addByteArray(const std::string& name, const ByteArrayRef& byteArray) {
  putInStore(logger, mByteArrays, name, byteArray, "byte array",
             "Warning: name was already in use; the previous byte array will be replaced.", clearBytes);
}

void AssetManager::removeTexture(const std::string& name, bool dispose) {
  takeFromStore(logger, mTextures, name, "texture", dispose, disposeRef<platform::Texture>);
}

void AssetManager::removeTextureAtlas(const std::string& name, bool dispose) {
  takeFromStore(logger, mAtlases, name, "texture atlas", dispose, disposeAtlas);
}

void AssetManager::removeSound(const std::string& name) {
  takeFromStore(logger, mSounds, name, "sound", false, keep<std::shared_ptr<platform::Sound>>);
}

void AssetManager::removeXml(const std::string& name, bool dispose) {
  takeFromStore(logger, mXmls, name, "xml", dispose, disposeRef<platform::XML>);
}

void AssetManager::removeObject(const std::string& name) {
  takeFromStore(logger, mObjects, name, "object", false, keep<Value>);
}

void AssetManager::removeByteArray(const std::string& name, bool dispose) {
  takeFromStore(logger, mByteArrays, name, "byte array", dispose, clearBytes);
}

void AssetManager::clear() {
  for (auto& [n, t] : mTextures)
    if (t) t->dispose();
  for (auto& [n, a] : mAtlases) disposeAtlas(a);
  for (auto& [n, x] : mXmls)
    if (x) x->dispose();
  for (auto& [n, b] : mByteArrays)
    if (b) b->clear();
  for (auto& [n, c] : mSoundChannels)
    if (c) c->stop();
  mTextures.clear();
  mAtlases.clear();
  mSounds.clear();
  mObjects.clear();
  mXmls.clear();
  mByteArrays.clear();
  mSoundChannels.clear();
}

void AssetManager::dispose() {
  if (mCancelListener) removeEventListener("cancel", mCancelListener);
  mCancelListener.reset();
  clear();
}

void AssetManager::purgeQueue() {
  mQueue.clear();
  dispatchEventWith("cancel");
}

void AssetManager::purge() {
  log("Purging all assets, emptying queue");
  purgeQueue();
  dispose();
}

void AssetManager::cancel() {
  mQueue.clear();
  for (auto& run : mRuns) {
    run->cancelled = true;
    --mNumLoadingQueues;
  }
  mRuns.clear();
  mCanceled = true;
}

// ---------------------------------------------------------------- names

std::optional<std::string> AssetManager::getBasenameFromUrl(const std::string& url) {
  return ContentRules::basenameFromUrl(url);
}

std::optional<std::string> AssetManager::getExtensionFromUrl(const std::string& url) {
  return ContentRules::extensionFromUrl(url);
}

std::string AssetManager::getName(const Value& rawAsset) const {
  if (rawAsset.isString() || rawAsset.as<platform::URLRequest>()) {
    std::string text = replaceAll(urlOf(rawAsset), "%20", " ");
    auto base = getBasenameFromUrl(text);
    if (!base) throw std::invalid_argument("Could not extract name from String '" + urlOf(rawAsset) + "'");
    return *base;
  }
  std::string type = rawAsset.isNullish() ? "void"
                     : rawAsset.isHost()  ? rawAsset.host()->className()
                                          : rawAsset.typeOf();
  throw std::invalid_argument("Cannot extract names for objects of type '" + type + "'");
}

bool AssetManager::byteArrayStartsWith(const ByteArray& bytes, char c) {
  return ContentRules::startsWith(bytes, c);
}

std::string AssetManager::convertIdToUrl(const std::string& id, const std::string& rootUrl) {
  static const size_t cuts[][2] = {{0, 2}, {2, 4}, {6, 4}, {10, 4}, {14, 4}, {18, 3}};
  std::string out = rootUrl + "/";
  for (const auto& c : cuts) {
    if (c[0] < id.size()) out += id.substr(c[0], c[1]);
    out += '/';
  }
  return out;
}

// ---------------------------------------------------------------- queue

void AssetManager::enqueue(const Value& asset) {
  if (asset.isArray()) {
    for (size_t i = 0; i < asset.length(); ++i) enqueue(asset.at(i));
  } else if (asset.isString() || asset.as<platform::URLRequest>()) {
    enqueueWithName(asset);
  } else if (asset.isNullish()) {
    log(std::string("Ignoring unsupported asset type: ") + (asset.isNull() ? "null" : "undefined"));
  } else {
    Value name = asset.get("name");
    Value domain = asset.get("domain");
    enqueueWithName(asset.get("url"),
                    name.isNullish() ? std::nullopt : std::optional<std::string>(name.toString()),
                    domain.isNullish() ? std::string() : domain.toString(), nullptr);
  }
}

std::string AssetManager::enqueueWithName(const Value& asset, std::optional<std::string> name,
                                          const std::string& domain, const TextureOptions* options) {
  std::string n = name ? *name : getName(asset);
  log("Enqueuing '" + n + "'");
  mQueue.push_back(QueueEntry{n, asset, domain, options ? *options : mDefaultTextureOptions});
  return n;
}

void AssetManager::loadQueue(ProgressFn onProgress) {
  if (!onProgress) throw std::invalid_argument("Argument 'onProgress' must not be null");
  if (mQueue.empty()) {
    onProgress(1);
    return;
  }
  mSceneGraph = platform::SceneGraph::current();
  if (!mSceneGraph)
    throw std::logic_error(
        "The scene graph instance must be created and current before assets can be loaded.");
  mCanceled = false;
  auto run = std::make_shared<Run>();
  run->onProgress = std::move(onProgress);
  run->assetInfos = std::move(mQueue);
  mQueue.clear();
  run->assetCount = run->assetInfos.size();
  run->assetProgress.assign(run->assetCount, 0.0);
  mRuns.push_back(run);
  ++mNumLoadingQueues;
  for (int i = 0; i < std::max(1, mNumConnections); ++i) loadNextQueueElement(run);
}

void AssetManager::loadNextQueueElement(const RunRef& run) {
  if (run->assetIndex >= run->assetInfos.size()) return;
  size_t index = run->assetIndex++;
  if (run->cancelled) return;
  processRawAsset(run, run->assetInfos[index], index);
}

void AssetManager::updateAssetProgress(const RunRef& run, size_t index, double p) {
  if (run->cancelled || run->ended) return;
  run->assetProgress[index] = p;
  double sum = 0;
  for (double v : run->assetProgress) sum += v;
  run->onProgress(sum / static_cast<double>(run->assetProgress.size()) * PROGRESS_PART_ASSETS);
}

void AssetManager::onElementLoaded(const RunRef& run, size_t index) {
  if (run->ended || run->cancelled) return;
  --run->assetCount;
  if (run->assetCount >= 1) {
    updateAssetProgress(run, index, 1);
    loadNextQueueElement(run);
  } else if (!run->xmls.empty()) {
    updateAssetProgress(run, index, 1);
    std::stable_partition(run->xmls.begin(), run->xmls.end(),
                          [](const platform::XMLRef& x) { return x->rootName() == "TextureAtlas"; });
    RunLoop::main().setTimeout(1, guard([this, run] { processXml(run, 0); }));
  } else {
    endRun(run);
    run->onProgress(1);
  }
}

void AssetManager::endRun(const RunRef& run) {
  run->ended = true;
  auto it = std::find(mRuns.begin(), mRuns.end(), run);
  if (it != mRuns.end()) {
    mRuns.erase(it);
    --mNumLoadingQueues;
  }
}

void AssetManager::processXml(const RunRef& run, size_t i) {
  if (run->cancelled || run->ended) return;
  size_t n = run->xmls.size();
  if (i == n) {
    finishRun(run);
    return;
  }
  const platform::XMLRef& xml = run->xmls[i];
  std::string root = xml->rootName();
  // The texture named by an image path; an unusable path names none, so
  // that document is skipped as one whose texture is missing.
  auto textureName = [this](const std::string& path) {
    try {
      return getName(Value(path));
    } catch (const std::exception& e) {
      log(e.what());
      return std::string();
    }
  };
  if (root == "TextureAtlas") {
    std::string name = textureName(xml->attribute("imagePath"));
    if (auto texture = name.empty() ? nullptr : getTexture(name)) {
      try {
        addTextureAtlas(name, std::make_shared<platform::TextureAtlas>(texture, xml->root()));
        removeTexture(name, false);
      } catch (const std::exception& e) {
        logger.error(9001, "Cannot create atlas '" + name + "': " + e.what());
      }
      if (mKeepAtlasXmls)
        addXml(name, xml);
      else
        xml->dispose();
    } else {
      log("Cannot create atlas: texture '" + name + "' is missing.");
    }
  } else if (root == "font") {
    std::string file = xml->root().child("pages").child("page").attribute("file").value();
    std::string name = textureName(file);
    if (!name.empty() && getTexture(name)) {
      // Text is drawn from system fonts here; the bitmap font's page stays a texture.
      log("Bitmap fonts are not supported; keeping '" + name + "' as a texture");
      if (mKeepFontXmls)
        addXml(name, xml);
      else
        xml->dispose();
    } else {
      log("Cannot create bitmap font: texture '" + name + "' is missing.");
    }
  } else {
    // An unknown document is skipped so the run still ends.
    logger.error(9001, "XML contents not recognized: " + root);
  }
  run->onProgress(PROGRESS_PART_ASSETS +
                  PROGRESS_PART_XMLS * static_cast<double>(i + 1) / static_cast<double>(n + 1));
  RunLoop::main().setTimeout(1, guard([this, run, i] { processXml(run, i + 1); }));
}

void AssetManager::finishRun(const RunRef& run) {
  RunLoop::main().setTimeout(1, guard([this, run] {
                               if (run->cancelled || run->ended) return;
                               endRun(run);
                               run->onProgress(1);
                             }));
}

// ---------------------------------------------------------------- loading

void AssetManager::processRawAsset(const RunRef& run, const QueueEntry& entry, size_t index) {
  auto finished = std::make_shared<bool>(false);
  DoneFn onComplete = [this, run, index, finished] {
    if (*finished) return;
    *finished = true;
    onElementLoaded(run, index);
  };
  ProgressFn progress = [this, run, index](double ratio) {
    if (!run->cancelled) updateAssetProgress(run, index, ratio * 0.8);
  };
  QueueEntry e = entry;
  loadRawAsset(entry.name, entry.asset, entry.domain, progress,
               [this, run, e, onComplete](const RawAsset& asset) { process(run, e, asset, onComplete); });
}

void AssetManager::decodeImage(const ByteArrayRef& bytes, std::function<void(platform::BitmapDataRef)> done) {
  auto loader = std::make_shared<platform::Loader>();
  mLoaders.insert(loader);
  std::weak_ptr<platform::Loader> weak = loader;
  auto finish = [this, weak, done](bool ok) {
    auto l = weak.lock();
    if (!l) return;
    platform::BitmapDataRef bmp = ok ? l->content() : nullptr;
    mLoaders.erase(l);
    done(bmp);
  };
  loader->on("complete", [finish](Event&) { finish(true); });
  loader->on("ioError", [finish](Event&) { finish(false); });
  loader->loadBytes(*bytes, platform::LoaderContext{mCheckPolicyFile, "onLoad"});
}

void AssetManager::loadRawAsset(const std::string& name, const Value& rawAsset,
                                const std::string& storageDomain, ProgressFn onProgress, RawFn onComplete) {
  auto deliver = [this, onComplete](RawAsset asset) {
    whenActive([onComplete, asset] { onComplete(asset); });
  };

  if (rawAsset.isFunction()) {
    RunLoop::main().setTimeout(1, guard([this, rawAsset, deliver, name] {
                                 RawAsset asset;
                                 try {
                                   asset.object = rawAsset.call({});
                                 } catch (const std::exception& e) {
                                   logger.error(9002, "Could not create asset '" + name + "': " + e.what());
                                 }
                                 deliver(asset);
                               }));
    return;
  }
  std::string url = urlOf(rawAsset);
  if (url.empty()) {
    // Neither a URL nor a factory: nothing to fetch, the entry ends empty.
    log("Ignoring unsupported asset '" + name + "'");
    RunLoop::main().setTimeout(1, guard([deliver] { deliver(RawAsset{}); }));
    return;
  }

  ByteArrayRef storageBytes;
  try {
    storageBytes = StorageManager::instance().getByteArray(name, storageDomain);
  } catch (const std::exception& e) {
    log("Unreadable cache entry of '" + name + "' ignored: " + e.what());
  }
  if (storageBytes) {
    RunLoop::main().setTimeout(1, guard([this, name, url, storageBytes, onComplete] {
                                 onStorageLoaderComplete(name, url, storageBytes, onComplete);
                               }));
    return;
  }

  auto request = rawAsset.as<platform::URLRequest>();
  platform::URLRequest urlRequest = request ? *request : platform::URLRequest(url);
  auto urlLoader = std::make_shared<platform::URLLoader>();
  mUrlLoaders.insert(urlLoader);
  struct Fetch {
    int httpStatus = 200;
    std::optional<std::string> urlExtension;
    std::optional<std::string> contentExtension;
    bool done = false;
  };
  auto fetch = std::make_shared<Fetch>();
  fetch->urlExtension = getExtensionFromUrl(url);
  std::weak_ptr<platform::URLLoader> weakLoader = urlLoader;
  auto complete = [this, fetch, weakLoader, deliver](RawAsset asset) {
    if (fetch->done) return;
    fetch->done = true;
    if (auto l = weakLoader.lock()) mUrlLoaders.erase(l);
    deliver(std::move(asset));
  };

  urlLoader->on(HTTP_RESPONSE_STATUS, [this, fetch](Event& e) {
    auto& status = static_cast<platform::HTTPStatusEvent&>(e);
    fetch->httpStatus = status.status();
    if (!ContentRules::isContentStatus(fetch->httpStatus))
      logger.error(fetch->httpStatus, "http request error! status:=" + std::to_string(fetch->httpStatus));
    if (!fetch->urlExtension)
      fetch->contentExtension = ContentRules::mediaExtension(status.responseHeaders());
  });
  urlLoader->on("progress", [onProgress](Event& e) {
    auto& p = static_cast<platform::ProgressEvent&>(e);
    if (onProgress && p.bytesTotal() > 0) onProgress(p.bytesLoaded() / p.bytesTotal());
  });
  auto onFailure = [this, url, complete](Event& e) {
    auto& err = static_cast<platform::ErrorEvent&>(e);
    bool io = e.type() == platform::ErrorEvent::IO_ERROR;
    logger.error(err.errorID(), (io ? "IO error: " : "security error: ") + err.text());
    dispatchEventWith(io ? "ioError" : "securityError", false, Value(url));
    complete(RawAsset{});
  };
  urlLoader->on("ioError", onFailure);
  urlLoader->on("securityError", onFailure);
  urlLoader->on("complete", [this, name, url, storageDomain, fetch, weakLoader, complete](Event&) {
    auto l = weakLoader.lock();
    ByteArrayRef bytes = l ? l->data() : nullptr;
    if (!bytes) {
      complete(RawAsset{});
      return;
    }
    // Only a 2xx reply with data is content: an error status, a redirect
    // that was not followed or an empty reply ends the entry empty.
    if (!ContentRules::isContentStatus(fetch->httpStatus) || bytes->length() == 0) {
      bytes->clear();
      complete(RawAsset{});
      return;
    }
    // Kept aside in its cached (compressed) form and written to the cache
    // once the asset has been made from it; never a second plain copy.
    auto& storage = StorageManager::instance();
    ByteArrayRef packed = storage.enabled() && ContentRules::isCacheable(fetch->httpStatus, *bytes)
                              ? storage.packByteArray(*bytes)
                              : nullptr;
    std::string domain = storageDomain;
    std::string key = name;
    std::function<void()> commit;
    if (packed) {
      commit = [packed, key, domain] {
        StorageManager::instance().putPackedByteArray(key, packed, 0, domain);
      };
    }
    std::string ext = lower(fetch->urlExtension.value_or(fetch->contentExtension.value_or("")));
    bool image =
        !endsWith(name, ".xmlpng") && (ContentRules::isImageExtension(ext) ||
                                       (!fetch->urlExtension && platform::Loader::isImageData(*bytes)));
    if (!image) {
      complete(RawAsset{bytes, nullptr, Value(), commit});
      return;
    }
    decodeImage(bytes, [this, bytes, url, commit, complete](platform::BitmapDataRef bmp) {
      bytes->clear();
      if (!bmp) {
        logger.error(platform::Loader::UNKNOWN_FILE_TYPE,
                     "IO error: Error #2124: Loaded file is an unknown type.");
        dispatchEventWith("ioError", false, Value(url));
        complete(RawAsset{});
        return;
      }
      complete(RawAsset{nullptr, bmp, Value(), commit});
    });
  });
  urlLoader->load(urlRequest);
  log("URLLoader:=" + url);
}

void AssetManager::onStorageLoaderComplete(const std::string& name, const std::string& url,
                                           const ByteArrayRef& bytes, const RawFn& onComplete) {
  auto deliver = [this, onComplete](RawAsset asset) {
    whenActive([onComplete, asset] { onComplete(asset); });
  };
  // The same rule as for a fetch: the URL's extension, else the image signature.
  auto urlExtension = getExtensionFromUrl(url);
  std::string ext = lower(urlExtension.value_or(""));
  bool image = !endsWith(name, ".xmlpng") && (ContentRules::isImageExtension(ext) ||
                                              (!urlExtension && platform::Loader::isImageData(*bytes)));
  if (!image) {
    deliver(RawAsset{bytes, nullptr, Value(), nullptr});
    return;
  }
  decodeImage(bytes, [this, bytes, name, deliver](platform::BitmapDataRef bmp) {
    bytes->clear();
    if (!bmp) {
      logger.error(platform::Loader::UNKNOWN_FILE_TYPE,
                   "IO error: Error #2124: Loaded file is an unknown type.");
      dispatchEventWith("ioError", false, Value(name));
      deliver(RawAsset{});
      return;
    }
    deliver(RawAsset{nullptr, bmp, Value(), nullptr});
  });
}

// ---------------------------------------------------------------- processing

void AssetManager::process(const RunRef& run, const QueueEntry& entry, const RawAsset& asset,
                           const DoneFn& onComplete) {
  const std::string& name = entry.name;
  auto commit = [&asset] {
    if (asset.commit) asset.commit();
  };
  try {
    if (mSceneGraph) mSceneGraph->makeCurrent();
    if (asset.empty()) {
      onComplete();
      return;
    }
    if (mSceneGraph && mSceneGraph->handleLostContext() && mSceneGraph->contextDriverInfo() == "Disposed") {
      log("Context lost while processing assets, retrying ...");
      RunLoop::main().setTimeout(
          1, guard([this, run, entry, asset, onComplete] { process(run, entry, asset, onComplete); }));
      return;
    }
    const ByteArrayRef& bytes = asset.bytes;
    if (bytes && endsWith(name, ".b")) {
      bytes->uncompress(MergeFileBlock::MAX_INFLATED_LENGTH);
      processBlock(*bytes);
      commit();
      bytes->clear();
      onComplete();
      return;
    }
    if (bytes && endsWith(name, ".xmlpng")) {
      asyncProcessXMLPNG(run, entry, asset, onComplete);
      return;
    }
    if (bytes && endsWith(name, ".mp3")) {
      addByteArray(name, bytes);
      commit();
      onComplete();
      return;
    }
    if (asset.bitmap) {
      if (isCancelled(run)) {
        asset.bitmap->dispose();
        return;
      }
      const TextureOptions& o = entry.options;
      auto texture =
          platform::Texture::fromBitmapData(*asset.bitmap, o.mipMaps, false, o.scale, o.format, o.repeat);
      std::weak_ptr<platform::ConcreteTexture> weakTexture = texture;
      Value rawAsset = entry.asset;
      texture->setOnRestore(
          guard([this, name, rawAsset, weakTexture] { restoreImageTexture(name, rawAsset, weakTexture); }));
      asset.bitmap->dispose();
      addTexture(name, texture);
      if (o.onReady) o.onReady(texture);
      commit();
      onComplete();
      return;
    }
    if (bytes) {
      std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->length());
      if (byteArrayStartsWith(*bytes, '{') || byteArrayStartsWith(*bytes, '[')) {
        Value object;
        bool ok = true;
        try {
          object = Json::decode(text);
        } catch (const std::exception& e) {
          ok = false;
          log(std::string("Could not parse JSON: ") + e.what());
          dispatchEventWith("parseError", false, Value(name));
        }
        if (object.truthy()) addObject(name, object);
        if (ok) commit();
        bytes->clear();
        onComplete();
        return;
      }
      if (byteArrayStartsWith(*bytes, '<')) {
        platform::XMLRef xml;
        try {
          xml = platform::XML::parse(text);
        } catch (const std::exception& e) {
          log(std::string("Could not parse XML: ") + e.what());
          dispatchEventWith("parseError", false, Value(name));
        }
        if (xml) {
          processXmlValue(run, name, xml);
          commit();
        }
        bytes->clear();
        onComplete();
        return;
      }
      addByteArray(name, bytes);
      commit();
      onComplete();
      return;
    }
    addObject(name, asset.object);
    onComplete();
  } catch (const std::exception& e) {
    // One entry that cannot be processed never holds up its run.
    logger.error(9002, "Could not process asset '" + name + "': " + e.what());
    onComplete();
  }
}

void AssetManager::processXmlValue(const RunRef& run, const std::string& name, const platform::XMLRef& xml) {
  std::string root = xml->rootName();
  if ((root == "TextureAtlas" || root == "font") && run)
    run->xmls.push_back(xml);
  else
    addXml(name, xml);
}

void AssetManager::processBlock(ByteArray& bytes) {
  bytes.setPosition(0);
  MergeFileBlock block(bytes, false);
  for (const std::string& id : block.listFileIds()) {
    MergeFileItemRef item = block.getFileBlock(id);
    if (!item) continue;
    std::string type = id.substr(0, std::min<size_t>(2, id.size()));
    try {
      auto content = [&item] {
        return Json::decode(item->content
                                ? std::string_view(reinterpret_cast<const char*>(item->content->data()),
                                                   item->content->length())
                                : std::string_view());
      };
      if (type == "20" || type == "23" || type == "21" || type == "22") {
        auto record = std::make_shared<BundleInfo>();
        record->copyJSON(content());
        record->id = id;
        addBundleInfo(id, record);
      } else if (type == "93") {
        auto record = std::make_shared<AnimInfo>();
        if (!item->isEmpty()) record->copyJSON(content());
        record->id = id;
        addAnimInfo(id, record);
      } else if (type == "92") {
        auto record = std::make_shared<SceneInfo>();
        record->copyJSON(content());
        record->id = id;
        addSceneInfo(id, record);
      }
    } catch (const std::exception& e) {
      // A damaged record is skipped; the others of the block are kept.
      logger.error(9000, "Could not read record '" + id + "': " + e.what());
    }
    item->dispose();
  }
}

void AssetManager::asyncProcessXMLPNG(const RunRef& run, const QueueEntry& entry, const RawAsset& asset,
                                      const DoneFn& onComplete) {
  const std::string name = entry.name;
  const ByteArrayRef& bytes = asset.bytes;
  std::function<void()> commitCache = asset.commit;
  auto complete = [this, onComplete] { whenActive(onComplete); };
  AtlasContainer::Contents contents;
  try {
    contents = AtlasContainer::unpack(*bytes);
  } catch (const std::exception&) {
    bytes->clear();
    log("纹理集数据异常! id=[" + name + "]");
    complete();
    return;
  }
  bytes->clear();
  TextureOptions options = entry.options;
  Value rawAsset = entry.asset;
  std::string domain = entry.domain;
  decodeImage(contents.image, [this, run, name, options, rawAsset, domain, contents, commitCache,
                               complete](platform::BitmapDataRef bmp) {
    contents.image->clear();
    if (isCancelled(run)) return;
    if (!bmp) {
      log("IO error: Error #2124: Loaded file is an unknown type.");
      dispatchEventWith("ioError", false, Value(name));
      complete();
      return;
    }
    try {
      logger.debug("onLoaderComplete", name);
      auto texture = platform::Texture::fromBitmapData(*bmp, options.mipMaps, false, options.scale,
                                                       options.format, options.repeat);
      TextureAtlasesInfo atlaseInfo;
      atlaseInfo.copyJSON(contents.atlasData);
      BundleAtlasInfoRef bundleAtlasInfo = atlaseInfo.getTextureAtlasByIndex(0);
      if (!bundleAtlasInfo) throw std::runtime_error("the atlas description holds no atlas 0");
      auto textureAtlas =
          std::make_shared<BundleTextureAtlas>(texture, bundleAtlasInfo, mUsePixelHitTest ? bmp : nullptr);
      addBundleTextureAtlas(name, textureAtlas);
      size_t underscore = name.find('_');
      std::string id = underscore == std::string::npos ? std::string() : name.substr(0, underscore);
      if (BundleInfoRef bundleInfo = getBundleInfo(id)) {
        // Each facing atlas replaces only the facings it describes, so the
        // facings of the character's other atlases stay.
        for (const auto& facing : bundleAtlasInfo->facings) {
          if (!facing) continue;
          for (const auto& part : bundleInfo->partInfos) {
            if (!part) continue;
            std::erase_if(part->facings, [&](const FacingInfoRef& f) {
              return f && f->degree == static_cast<int32_t>(facing->index);
            });
          }
        }
        bundleAtlasInfo->toPartInfos(name, bundleInfo->partInfos);
      } else {
        logger.error(-9002, "没找到对应的配置文件, name:=" + name);
      }
      // After a lost context the image is decoded again from its container and uploaded.
      std::weak_ptr<platform::ConcreteTexture> weakTexture = texture;
      std::weak_ptr<BundleTextureAtlas> weakAtlas = textureAtlas;
      texture->setOnRestore(guard([this, name, rawAsset, domain, weakTexture, weakAtlas] {
        logger.warn("Texture Restore for onLoaderComplete");
        ++mNumLostTextures;
        auto atlas = weakAtlas.lock();
        if (mUsePixelHitTest && atlas && atlas->bitmapData()) {
          if (auto t = weakTexture.lock()) t->uploadBitmapData(*atlas->bitmapData());
          countRestored();
          return;
        }
        loadRawAsset(name, rawAsset, domain, nullptr, [this, name, weakTexture](const RawAsset& reloaded) {
          auto fail = [this, name](const std::string& why) {
            log("Texture restoration failed for '" + name + "': " + why);
            countRestored();
          };
          if (!reloaded.bytes) return fail("Reload failed");
          AtlasContainer::Contents again;
          try {
            again = AtlasContainer::unpack(*reloaded.bytes);
          } catch (const std::exception& e) {
            return fail(e.what());
          }
          decodeImage(again.image, [this, weakTexture, fail](platform::BitmapDataRef image) {
            if (!image) return fail("Reload failed");
            if (auto t = weakTexture.lock()) t->uploadBitmapData(*image);
            image->dispose();
            countRestored();
          });
        });
      }));
      if (!mUsePixelHitTest) bmp->dispose();
      if (commitCache) commitCache();
    } catch (const std::exception& e) {
      logger.error(9002, "Could not make the atlas '" + name + "': " + e.what());
    }
    complete();
  });
}

void AssetManager::restoreImageTexture(const std::string& name, const Value& rawAsset,
                                       const std::weak_ptr<platform::ConcreteTexture>& texture) {
  logger.warn("Texture Restore for processRawAsset");
  ++mNumLostTextures;
  loadRawAsset(name, rawAsset, "", nullptr, [this, name, texture](const RawAsset& asset) {
    try {
      if (!asset.bitmap) throw std::runtime_error("Reload failed");
      if (auto t = texture.lock()) t->uploadBitmapData(*asset.bitmap);
      asset.bitmap->dispose();
    } catch (const std::exception& e) {
      log("Texture restoration failed for '" + name + "': " + e.what());
    }
    countRestored();
  });
}

void AssetManager::countRestored() {
  ++mNumRestoredTextures;
  if (mNumRestoredTextures == mNumLostTextures) dispatchEventWith("texturesRestored");
}

}  // namespace tarvine
