/*
 * Collects assets into a queue, starts loads for it and answers lookups by name, passing the work
 * itself on to six helper objects. enqueue sorts values by kind and breaks arrays and folders down
 * until enqueueWithName can append single entries with a name, a source and texture options.
 * loadQueue hands the whole list to the runner, which works with the fetcher and the processor,
 * and leaves an empty queue for the next run. Getters, adders and removers go to one set of
 * stores, which the atlas loader and the processor share. The "cancel" event leads to cancel()
 * through a listener set up in the constructor, so purgeQueue has to come before dispose, which
 * takes that listener away.
 */
#include "engine/assets/AssetManager.h"

#include <stdexcept>

#include "engine/assets/AssetFetcher.h"
#include "engine/assets/AssetProcessor.h"
#include "engine/assets/AssetStores.h"
#include "engine/assets/AtlasLoader.h"
#include "engine/assets/QueueRunner.h"
#include "engine/assets/TextureRestores.h"
#include "engine/model/AnimInfo.h"
#include "engine/model/BundleInfo.h"
#include "engine/model/BundleTextureAtlas.h"
#include "engine/model/SceneInfo.h"
#include "platform/runtime/File.h"
#include "platform/runtime/URLRequest.h"
#include "platform/scene/SceneGraph.h"

namespace tarvine {

using platform::ByteArray;
using platform::ByteArrayRef;
using platform::Value;

namespace {
// Gives 0 to 15 for a hex digit of either case, for example 'B' as 1 + 10 = 11, and -1 for other
// characters, so that uriDecode can test both digits before it combines them.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Every "%XY" escape turned back into its byte.
std::string uriDecode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // Both digits must exist and be valid, else the '%' is copied as it stands: "50%" and "%4"
    // come out unchanged.
    if (s[i] == '%' && i + 2 < s.size() && hexDigit(s[i + 1]) >= 0 && hexDigit(s[i + 2]) >= 0) {
      // "%2F" gives 2 * 16 + 15 = 47, the byte for '/'. Decoded bytes are not scanned again, so
      // "%2541" becomes "%41" and not "A".
      out.push_back(static_cast<char>(hexDigit(s[i + 1]) * 16 + hexDigit(s[i + 2])));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

// The names operations: into result when given, returned either way.
std::vector<std::string> namesInto(std::vector<std::string>* result, std::vector<std::string> names) {
  if (!result) return names;
  *result = std::move(names);
  // names has been moved from by now, so the returned copy must be taken from *result.
  return *result;
}
}  // namespace

const platform::ClassInfo& AssetManager::staticClassInfo() {
  // Built on the first call and shared from then on. isLoading is given a getter alone, so it
  // cannot be set through the class info.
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

// Each helper takes references to ones built before it, and C++ initialises members in the order
// the header declares them, not in the order of this list. Moving stores_, restores_, fetcher_,
// atlasLoader_, processor_ or runner_ in the header could therefore pass on a reference to a
// helper that does not exist yet.
AssetManager::AssetManager(double scaleFactor, bool useMipmaps, bool usePixelHitTest)
    : logger(Logger::getLogger(this)),
      stores_(std::make_unique<AssetStores>(logger)),
      restores_(std::make_unique<TextureRestores>(*this)),
      fetcher_(std::make_unique<AssetFetcher>(*this, logger)),
      atlasLoader_(std::make_unique<AtlasLoader>(*this, logger, *stores_, *fetcher_, *restores_)),
      processor_(
          std::make_unique<AssetProcessor>(*this, logger, *stores_, *fetcher_, *atlasLoader_, *restores_)),
      runner_(std::make_unique<QueueRunner>(*this, *fetcher_, *processor_)) {
  // These defaults go into entries that are queued without options of their own.
  mDefaultTextureOptions.scale = scaleFactor;
  mDefaultTextureOptions.mipMaps = useMipmaps;
  processor_->usePixelHitTest = usePixelHitTest;
  // A listener on the manager's own dispatcher lives no longer than the manager.
  cancelListener_ = on("cancel", [this](platform::Event&) { cancel(); });
}

AssetManager::~AssetManager() {
  // The runs are ended here, in the destructor's body, because the helpers they use still exist at
  // this point; the members are destroyed after it.
  runner_->cancelAll();
}

void AssetManager::log(const std::string& message) const {
  logger.debug(message);
}

ByteArrayRef AssetManager::transformData(const ByteArrayRef& data, const std::string&) {
  return data;
}

void AssetManager::sortNames(std::vector<std::string>& names) {
  // The getDictionaryKeys template in the header sorts through this function, since AssetStores is
  // only forward-declared there.
  AssetStores::sortCaseInsensitive(names);
}

TextureOptions::ReadyFn AssetManager::prependCallback(TextureOptions::ReadyFn oldCallback,
                                                      TextureOptions::ReadyFn newCallback) {
  return TextureOptions::prepend(std::move(oldCallback), std::move(newCallback));
}

std::optional<std::string> AssetManager::getHttpHeader(const std::vector<platform::URLRequestHeader>& headers,
                                                       const std::string& headerName) {
  return ContentRules::httpHeader(headers, headerName);
}

// ---------------------------------------------------------------- stores

AssetManager::TextureRef AssetManager::getTexture(const std::string& name) const {
  return stores_->getTexture(name);
}

std::vector<std::string> AssetManager::getTextureNames(const std::string& prefix,
                                                       std::vector<std::string>* result) const {
  // Works on a copy of the caller's list, so names already in it are kept and sorted together with
  // the new ones; namesInto then writes the list back.
  std::vector<std::string> names = result ? *result : std::vector<std::string>();
  return namesInto(result, stores_->getTextureNames(prefix, names));
}

std::vector<AssetManager::TextureRef> AssetManager::getTextures(const std::string& prefix,
                                                                std::vector<TextureRef>* result) const {
  // Textures already in result stay in front in their old order. Only the names of the new ones
  // are sorted, in a list of their own, because textures carry no name here to sort by.
  std::vector<TextureRef> textures = result ? *result : std::vector<TextureRef>();
  std::vector<std::string> names;
  for (const auto& name : stores_->getTextureNames(prefix, names)) textures.push_back(getTexture(name));
  if (result) *result = textures;
  return textures;
}

std::shared_ptr<platform::TextureAtlas> AssetManager::getTextureAtlas(const std::string& name) const {
  return stores_->getTextureAtlas(name);
}

BundleTextureAtlasRef AssetManager::getBundleTextureAtlas(const std::string& name) const {
  return stores_->getBundleTextureAtlas(name);
}

std::shared_ptr<platform::Sound> AssetManager::getSound(const std::string& name) const {
  return stores_->getSound(name);
}

std::vector<std::string> AssetManager::getSoundNames(const std::string& prefix,
                                                     std::vector<std::string>* result) const {
  std::vector<std::string> names = result ? *result : std::vector<std::string>();
  return namesInto(result, getDictionaryKeys(stores_->sounds(), prefix, names));
}

std::shared_ptr<platform::SoundChannel> AssetManager::playSound(const std::string& name, double startTime,
                                                                int loops,
                                                                const platform::SoundTransform* transform) {
  auto sound = getSound(name);
  // An unknown name is no error: nothing is played or recorded, and the caller gets null.
  if (!sound) return nullptr;
  auto channel = sound->play(startTime, loops, transform);
  // The channel is filed under the sound's own name, so the stores know of it as well as the
  // caller.
  stores_->addSoundChannel(name, channel);
  return channel;
}

platform::XMLRef AssetManager::getXml(const std::string& name) const {
  return stores_->getXml(name);
}

std::vector<std::string> AssetManager::getXmlNames(const std::string& prefix,
                                                   std::vector<std::string>* result) const {
  std::vector<std::string> names = result ? *result : std::vector<std::string>();
  return namesInto(result, getDictionaryKeys(stores_->xmls(), prefix, names));
}

Value AssetManager::getObject(const std::string& name) const {
  return stores_->getObject(name);
}

BundleInfoRef AssetManager::getBundleInfo(const std::string& name) const {
  // Bundle, anim and scene infos share the object store with plain objects, and so share its
  // names. An object of another type under this name reads as null, just as a missing one does.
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

std::vector<std::string> AssetManager::getObjectNames(const std::string& prefix,
                                                      std::vector<std::string>* result) const {
  std::vector<std::string> names = result ? *result : std::vector<std::string>();
  return namesInto(result, getDictionaryKeys(stores_->objects(), prefix, names));
}

ByteArrayRef AssetManager::getByteArray(const std::string& name) const {
  return stores_->getByteArray(name);
}

std::vector<std::string> AssetManager::getByteArrayNames(const std::string& prefix,
                                                         std::vector<std::string>* result) const {
  std::vector<std::string> names = result ? *result : std::vector<std::string>();
  return namesInto(result, getDictionaryKeys(stores_->byteArrays(), prefix, names));
}

void AssetManager::addTexture(const std::string& name, const TextureRef& texture) {
  stores_->addTexture(name, texture);
}
void AssetManager::addTextureAtlas(const std::string& name,
                                   const std::shared_ptr<platform::TextureAtlas>& atlas) {
  stores_->addAtlas(name, atlas);
}
void AssetManager::addBundleTextureAtlas(const std::string& name, const BundleTextureAtlasRef& atlas) {
  stores_->addAtlas(name, atlas);
}
void AssetManager::addSound(const std::string& name, const std::shared_ptr<platform::Sound>& sound) {
  stores_->addSound(name, sound);
}
void AssetManager::addXml(const std::string& name, const platform::XMLRef& xml) {
  stores_->addXml(name, xml);
}
void AssetManager::addObject(const std::string& name, const Value& object) {
  stores_->addObject(name, object);
}
void AssetManager::addByteArray(const std::string& name, const ByteArrayRef& byteArray) {
  stores_->addByteArray(name, byteArray);
}

void AssetManager::removeTexture(const std::string& name, bool dispose) {
  stores_->removeTexture(name, dispose);
}
void AssetManager::removeTextureAtlas(const std::string& name, bool dispose) {
  stores_->removeTextureAtlas(name, dispose);
}
void AssetManager::removeSound(const std::string& name) {
  stores_->removeSound(name);
}
void AssetManager::removeXml(const std::string& name, bool dispose) {
  stores_->removeXml(name, dispose);
}
void AssetManager::removeObject(const std::string& name) {
  stores_->removeObject(name);
}
void AssetManager::removeByteArray(const std::string& name, bool dispose) {
  stores_->removeByteArray(name, dispose);
}

void AssetManager::clear() {
  // Only the stores are emptied; queued entries and runs under way are left to cancel() or
  // purgeQueue().
  stores_->clear();
}

void AssetManager::dispose() {
  // From here on a "cancel" event no longer reaches cancel(), which can still be called directly.
  // The test lets dispose run twice, since the listener is reset after its removal.
  if (cancelListener_) removeEventListener("cancel", cancelListener_);
  cancelListener_.reset();
  clear();
}

void AssetManager::purgeQueue() {
  mQueue.clear();
  // The constructor's listener answers with cancel(), which ends the runs. Going through the event
  // also tells other listeners on the manager, which a direct call to cancel() does not.
  dispatchEventWith("cancel");
}

void AssetManager::purge() {
  log("Purging all assets, emptying queue");
  // Must come before dispose(), which removes the listener that turns the "cancel" event into
  // cancel(). It also ends the runs before the stores are emptied.
  purgeQueue();
  dispose();
}

void AssetManager::cancel() {
  mQueue.clear();
  runner_->cancelAll();
  // Set even when nothing was running, and kept until loadQueue next starts a run.
  canceled_ = true;
}

bool AssetManager::isLoading() const {
  // Counts runs, not entries: assets that are queued but not yet started do not make this true.
  return runner_->numRuns() > 0;
}

// ---------------------------------------------------------------- settings

bool AssetManager::checkPolicyFile() const {
  // This flag and the ones below have no copy in the manager. The accessors go straight to the
  // helper that holds the value, so the two cannot drift apart.
  return fetcher_->checkPolicyFile();
}
void AssetManager::setCheckPolicyFile(bool v) {
  fetcher_->setCheckPolicyFile(v);
}
bool AssetManager::keepAtlasXmls() const {
  return processor_->keepAtlasXmls;
}
void AssetManager::setKeepAtlasXmls(bool v) {
  processor_->keepAtlasXmls = v;
}
bool AssetManager::keepFontXmls() const {
  return processor_->keepFontXmls;
}
void AssetManager::setKeepFontXmls(bool v) {
  processor_->keepFontXmls = v;
}
bool AssetManager::usePixelHitTest() const {
  return processor_->usePixelHitTest;
}
void AssetManager::setUsePixelHitTest(bool v) {
  processor_->usePixelHitTest = v;
}
int AssetManager::numLostTextures() const {
  return restores_->numLost();
}
int AssetManager::numRestoredTextures() const {
  return restores_->numRestored();
}

// ---------------------------------------------------------------- names

std::optional<std::string> AssetManager::getBasenameFromUrl(const std::string& url) {
  return ContentRules::basenameFromUrl(url);
}

std::optional<std::string> AssetManager::getExtensionFromUrl(const std::string& url) {
  return ContentRules::extensionFromUrl(url);
}

std::string AssetManager::getName(const Value& rawAsset) const {
  // Goes round once more with the file's name as text, so files and URLs get their names by the
  // same rule.
  if (auto file = rawAsset.as<platform::File>()) return getName(Value(file->name()));
  if (rawAsset.isString() || rawAsset.as<platform::URLRequest>()) {
    std::string url = AssetFetcher::urlOf(rawAsset);
    auto base = ContentRules::assetName(url);
    if (!base) throw std::invalid_argument("Could not extract name from String '" + url + "'");
    return *base;
  }
  // Only used for the error text: null and undefined both read as "void", host objects give their
  // class name, and other values their script type.
  std::string type = rawAsset.isNullish() ? "void"
                     : rawAsset.isHost()  ? rawAsset.host()->className()
                                          : rawAsset.typeOf();
  throw std::invalid_argument("Cannot extract names for objects of type '" + type + "'");
}

bool AssetManager::byteArrayStartsWith(const ByteArray& bytes, char c) {
  return ContentRules::startsWith(bytes, c);
}

std::string AssetManager::convertIdToUrl(const std::string& id, const std::string& rootUrl) {
  // Pairs of start and length, 21 characters in all: "0123456789abcdefghijk" under "r" gives
  // "r/01/2345/6789/abcd/efgh/ijk/". Characters beyond the 21st are dropped.
  static const size_t cuts[][2] = {{0, 2}, {2, 4}, {6, 4}, {10, 4}, {14, 4}, {18, 3}};
  std::string out = rootUrl + "/";
  for (const auto& c : cuts) {
    // substr throws when the start lies past the end, so a short id skips the piece but still gets
    // its slash: "abc" under "r" gives "r/ab/c/////".
    if (c[0] < id.size()) out += id.substr(c[0], c[1]);
    out += '/';
  }
  return out;
}

// ---------------------------------------------------------------- queue

void AssetManager::enqueue(const Value& asset) {
  if (asset.isArray()) {
    // Nested arrays are flattened in order. If an element throws because no name can be drawn from
    // it, the elements before it stay queued.
    for (size_t i = 0; i < asset.length(); ++i) enqueue(asset.at(i));
  } else if (auto file = asset.as<platform::File>()) {
    if (!file->exists()) {
      log("File or directory not found: '" + file->url() + "'");
    } else if (file->isHidden()) {
      // hidden files are not assets
    } else if (file->isDirectory()) {
      // The listing goes back through enqueue as an array of files, so subfolders are walked too
      // and every entry meets the same checks for missing and hidden files.
      Value listing = Value::array();
      for (const auto& entry : file->getDirectoryListing()) listing.push(Value(entry));
      enqueue(listing);
    } else {
      enqueueWithName(asset);
    }
  } else if (asset.isString() || asset.as<platform::URLRequest>()) {
    enqueueWithName(asset);
  } else if (asset.isNullish()) {
    log(std::string("Ignoring unsupported asset type: ") + (asset.isNull() ? "null" : "undefined"));
  } else {
    Value name = asset.get("name");
    Value domain = asset.get("domain");
    // Without a name, one is derived from the URL. An empty name counts as given and is used as it
    // is.
    enqueueWithName(asset.get("url"),
                    name.isNullish() ? std::nullopt : std::optional<std::string>(name.toString()),
                    domain.isNullish() ? std::string() : domain.toString(), nullptr);
  }
}

std::string AssetManager::enqueueWithName(const Value& asset, std::optional<std::string> name,
                                          const std::string& domain, const TextureOptions* options) {
  Value raw = asset;
  // Must happen before the name is taken, so that the name comes from the decoded text: a file URL
  // ending in "my%20pic.png" is queued as one ending in "my pic.png".
  if (auto file = asset.as<platform::File>()) raw = Value(uriDecode(file->url()));
  // getName throws for values it cannot name, such as null, so those need an explicit name. The
  // throw comes before the push, which leaves the queue as it was.
  std::string n = name ? *name : getName(raw);
  log("Enqueuing '" + n + "'");
  // The defaults are read now, not at load time, so settings such as the scale must be made before
  // the assets are queued.
  mQueue.push_back(QueueEntry{n, raw, domain, options ? *options : mDefaultTextureOptions});
  return n;
}

void AssetManager::loadQueue(ProgressFn onProgress) {
  if (!onProgress) throw std::invalid_argument("Argument 'onProgress' must not be null");
  // With nothing to load the callback gets its 1 before this call returns. Neither a scene graph
  // nor a shared_ptr owner is needed then, and canceled_ keeps its value.
  if (mQueue.empty()) {
    onProgress(1);
    return;
  }
  platform::SceneGraph* sceneGraph = platform::SceneGraph::current();
  // This check and the next come before the queue is touched, so after a throw the entries are
  // still there for another try.
  if (!sceneGraph)
    throw std::logic_error(
        "The scene graph instance must be created and current before assets can be loaded.");
  // Expired means that no shared_ptr owns the manager, as when it lives on the stack; callbacks
  // bound to it would have no owner to watch.
  if (weak_from_this().expired())
    throw std::logic_error("An asset store must be owned by a shared_ptr before it loads.");
  processor_->setSceneGraph(sceneGraph);
  canceled_ = false;
  std::vector<QueueEntry> entries = std::move(mQueue);
  // A moved-from vector is valid, but its contents are unspecified, so it is cleared explicitly.
  // Doing this before the start means that assets queued by a callback during the run wait for the
  // next loadQueue.
  mQueue.clear();
  runner_->start(std::move(entries), std::move(onProgress), mNumConnections);
}

// ---------------------------------------------------------------- loading

void AssetManager::loadRawAsset(const std::string& name, const Value& rawAsset,
                                const std::string& storageDomain, ProgressFn onProgress, RawFn onComplete) {
  // Goes past the queue and the runner, so isLoading() does not count this fetch. The check for a
  // shared_ptr owner in loadQueue is not repeated here, so the caller has to keep that rule.
  fetcher_->fetch(name, rawAsset, storageDomain, std::move(onProgress), std::move(onComplete));
}

void AssetManager::processBlock(ByteArray& bytes) {
  processor_->processBlock(bytes);
}

}  // namespace tarvine
