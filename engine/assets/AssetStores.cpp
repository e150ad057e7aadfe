/*
 * Keeps loaded assets in maps keyed by name and decides what happens to a value that is replaced
 * or removed. Removing, and adding anything but objects, go through two shared templates that take
 * a release function suited to the kind. Values are held by shared references, so a release also
 * affects whoever else still holds the object. Beside the stores sits a queue of facings, filled
 * when an atlas comes before its record and emptied when the record arrives.
 */
#include "engine/assets/AssetStores.h"

#include <strings.h>

#include <algorithm>

namespace tarvine {

using platform::ByteArrayRef;
using platform::Value;

namespace {
// The atlas store holds two separate atlas types behind one base reference, so the casts find out
// which dispose to call. A null reference matches neither and is ignored.
void disposeAtlas(const platform::ObjectRef& atlas) {
  if (auto scene = std::dynamic_pointer_cast<platform::TextureAtlas>(atlas))
    scene->dispose();
  else if (auto own = std::dynamic_pointer_cast<TextureAtlas>(atlas))
    own->dispose();
}

template <class T>
void disposeRef(const std::shared_ptr<T>& p) {
  if (p) p->dispose();
}
// Empties the shared array itself, so other holders of the same reference see it empty as well.
void clearBytes(const ByteArrayRef& b) {
  if (b) b->clear();
}
// The release step for kinds that are left alone, which lets them use the same templates as the
// others.
template <class T>
void keep(const T&) {}

// Stores a value under its name; a value it replaces is released.
template <class Map, class V, class Release>
void putInStore(const Logger& logger, Map& store, const std::string& name, const V& value,
                const std::string& kind, const char* warning, Release release) {
  logger.debug("Adding " + kind + " '" + name + "'");
  auto it = store.find(name);
  if (it != store.end()) {
    logger.debug(warning);
    // Adding the same object again under its name must not release it, or the store would end up
    // with a disposed value. The warning is logged even then.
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
  // The release has to come before the erase, which drops the map's reference and makes the
  // iterator invalid. A name that is not stored has already returned above.
  if (dispose) release(it->second);
  store.erase(it);
}

// Unlike the map's operator[], this adds no entry for a missing name; it returns a default-made
// value, which is null for the pointer kinds.
template <class Map>
typename Map::mapped_type find(const Map& store, const std::string& name) {
  auto it = store.find(name);
  return it == store.end() ? typename Map::mapped_type() : it->second;
}

constexpr const char* kReplaceAtlas =
    "Warning: name was already in use; the previous atlas will be replaced.";
constexpr const char* kReplaceSound =
    "Warning: name was already in use; the previous sound will be replaced.";
}  // namespace

// The stable sort keeps names that differ only in case in their incoming order: "b", "A", "a"
// becomes "A", "a", "b".
void AssetStores::sortCaseInsensitive(std::vector<std::string>& names) {
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
  });
}

platform::TextureRef AssetStores::getTexture(const std::string& name) const {
  if (auto texture = find(textures_, name)) return texture;
  // A stored texture wins over an atlas region of the same name. The map is ordered by key, so if
  // several atlases have the region, the one whose name sorts first supplies it. The cast yields
  // null for character atlases, which skips them.
  for (const auto& [atlasName, atlas] : atlases_) {
    if (auto scene = std::dynamic_pointer_cast<platform::TextureAtlas>(atlas)) {
      if (auto texture = scene->getTexture(name)) return texture;
    }
  }
  return nullptr;
}

// Whatever result already held is kept and sorted along with the new names. Duplicates stay: a
// name used by both a texture and a region appears twice. An empty prefix matches every stored
// texture.
std::vector<std::string>& AssetStores::getTextureNames(const std::string& prefix,
                                                       std::vector<std::string>& result) const {
  for (const auto& [name, t] : textures_)
    if (name.rfind(prefix, 0) == 0) result.push_back(name);
  for (const auto& [atlasName, atlas] : atlases_) {
    if (auto scene = std::dynamic_pointer_cast<platform::TextureAtlas>(atlas)) {
      for (auto& n : scene->getNames(prefix)) result.push_back(n);
    }
  }
  sortCaseInsensitive(result);
  return result;
}

// A name held by a character atlas gives null here, just as a missing one does;
// getBundleTextureAtlas does the same the other way round.
platform::TextureAtlasRef AssetStores::getTextureAtlas(const std::string& name) const {
  return std::dynamic_pointer_cast<platform::TextureAtlas>(find(atlases_, name));
}

BundleTextureAtlasRef AssetStores::getBundleTextureAtlas(const std::string& name) const {
  return std::dynamic_pointer_cast<BundleTextureAtlas>(find(atlases_, name));
}

std::shared_ptr<platform::Sound> AssetStores::getSound(const std::string& name) const {
  return find(sounds_, name);
}

platform::XMLRef AssetStores::getXml(const std::string& name) const {
  return find(xmls_, name);
}

// Does not use find, which would return a default-made Value for a missing name; callers get an
// explicit null Value instead.
Value AssetStores::getObject(const std::string& name) const {
  auto it = objects_.find(name);
  return it == objects_.end() ? Value(nullptr) : it->second;
}

ByteArrayRef AssetStores::getByteArray(const std::string& name) const {
  return find(byteArrays_, name);
}

void AssetStores::addTexture(const std::string& name, const platform::TextureRef& texture) {
  putInStore(logger_, textures_, name, texture, "texture",
             "Warning: name was already in use; the previous texture will be replaced.",
             disposeRef<platform::Texture>);
}

// Since both kinds of atlas share the map, one kind can replace and dispose the other under the
// same name.
void AssetStores::addAtlas(const std::string& name, const platform::ObjectRef& atlas) {
  putInStore(logger_, atlases_, name, atlas, "texture atlas", kReplaceAtlas, disposeAtlas);
}

void AssetStores::addSound(const std::string& name, const std::shared_ptr<platform::Sound>& sound) {
  putInStore(logger_, sounds_, name, sound, "sound", kReplaceSound, keep<std::shared_ptr<platform::Sound>>);
}

// A channel that is replaced is not stopped, only dropped from the store; clear stops the channels
// that are still stored.
void AssetStores::addSoundChannel(const std::string& name,
                                  const std::shared_ptr<platform::SoundChannel>& channel) {
  putInStore(logger_, soundChannels_, name, channel, "soundchannel", kReplaceSound,
             keep<std::shared_ptr<platform::SoundChannel>>);
}

void AssetStores::addXml(const std::string& name, const platform::XMLRef& xml) {
  putInStore(logger_, xmls_, name, xml, "XML",
             "Warning: name was already in use; the previous XML will be replaced.",
             disposeRef<platform::XML>);
}

// There is nothing to release for an object, so the old value is simply overwritten and lives on
// while others hold it.
void AssetStores::addObject(const std::string& name, const Value& object) {
  logger_.debug("Adding object '" + name + "'");
  if (objects_.count(name))
    logger_.debug("Warning: name was already in use; the previous object will be replaced.");
  objects_[name] = object;
}

void AssetStores::addByteArray(const std::string& name, const ByteArrayRef& byteArray) {
  putInStore(logger_, byteArrays_, name, byteArray, "byte array",
             "Warning: name was already in use; the previous byte array will be replaced.", clearBytes);
}

// With dispose false the texture survives its removal, which is how an atlas built from it takes
// it over.
void AssetStores::removeTexture(const std::string& name, bool dispose) {
  takeFromStore(logger_, textures_, name, "texture", dispose, disposeRef<platform::Texture>);
}

void AssetStores::removeTextureAtlas(const std::string& name, bool dispose) {
  takeFromStore(logger_, atlases_, name, "texture atlas", dispose, disposeAtlas);
}

void AssetStores::removeSound(const std::string& name) {
  takeFromStore(logger_, sounds_, name, "sound", false, keep<std::shared_ptr<platform::Sound>>);
}

void AssetStores::removeXml(const std::string& name, bool dispose) {
  takeFromStore(logger_, xmls_, name, "xml", dispose, disposeRef<platform::XML>);
}

void AssetStores::removeObject(const std::string& name) {
  takeFromStore(logger_, objects_, name, "object", false, keep<Value>);
}

void AssetStores::removeByteArray(const std::string& name, bool dispose) {
  takeFromStore(logger_, byteArrays_, name, "byte array", dispose, clearBytes);
}

// The first facing for an id creates its list; later ones are added behind it, so they are merged
// in order of arrival.
void AssetStores::keepPendingFacing(const std::string& bundleId, PendingFacing facing) {
  pendingFacings_[bundleId].push_back(std::move(facing));
}

// The list is moved out before its entry is erased, since erasing destroys it. A second call for
// the same id returns an empty list until new facings are kept.
std::vector<AssetStores::PendingFacing> AssetStores::takePendingFacings(const std::string& bundleId) {
  auto it = pendingFacings_.find(bundleId);
  if (it == pendingFacings_.end()) return {};
  std::vector<PendingFacing> taken = std::move(it->second);
  pendingFacings_.erase(it);
  return taken;
}

// Values are released while the maps still hold them, and the maps are emptied afterwards. Sounds
// and objects merely lose their reference, and facings still waiting for a record are dropped.
void AssetStores::clear() {
  pendingFacings_.clear();
  for (auto& [n, t] : textures_) disposeRef(t);
  for (auto& [n, a] : atlases_) disposeAtlas(a);
  for (auto& [n, x] : xmls_) disposeRef(x);
  for (auto& [n, b] : byteArrays_) clearBytes(b);
  // A channel may have been stored as null, hence the check before stopping it.
  for (auto& [n, c] : soundChannels_)
    if (c) c->stop();
  textures_.clear();
  atlases_.clear();
  sounds_.clear();
  objects_.clear();
  xmls_.clear();
  byteArrays_.clear();
  soundChannels_.clear();
}

}  // namespace tarvine
