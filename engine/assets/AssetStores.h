#pragma once
// The seven name-keyed stores of an asset store: GPU textures, texture
// atlases (the scene graph's and characters'), sounds, sound channels, XML,
// objects (parsed JSON and records) and byte arrays. Adding under a name in
// use logs a warning and releases the old value as its kind says (textures
// and atlases are disposed, XML released, bytes cleared; sounds and objects
// are left alone); removing releases the value when asked. A missing name
// reads as null. Every add and remove writes its debug line through the
// logger it was given.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/Logger.h"
#include "engine/model/BundleTextureAtlas.h"
#include "platform/core/ByteArray.h"
#include "platform/core/Value.h"
#include "platform/runtime/Sound.h"
#include "platform/runtime/SoundChannel.h"
#include "platform/runtime/XML.h"
#include "platform/scene/Texture.h"
#include "platform/scene/TextureAtlas.h"

namespace tarvine {

class AssetStores {
 public:
  // The logger must outlive the stores (it is the owner's).
  explicit AssetStores(const Logger& logger) : logger_(logger) {}

  // Appends the keys of a store that start with prefix to result, then
  // sorts the whole list without regard to case; returns result.
  template <class Map>
  static std::vector<std::string>& getDictionaryKeys(const Map& dictionary, const std::string& prefix,
                                                     std::vector<std::string>& result) {
    for (const auto& entry : dictionary)
      if (entry.first.rfind(prefix, 0) == 0) result.push_back(entry.first);
    sortCaseInsensitive(result);
    return result;
  }
  static void sortCaseInsensitive(std::vector<std::string>& names);

  // The texture of that name, else the first scene-graph atlas region of
  // that name; character atlases are not searched.
  platform::TextureRef getTexture(const std::string& name) const;
  // Texture names, then the region names of every scene-graph atlas.
  std::vector<std::string>& getTextureNames(const std::string& prefix,
                                            std::vector<std::string>& result) const;
  platform::TextureAtlasRef getTextureAtlas(const std::string& name) const;
  BundleTextureAtlasRef getBundleTextureAtlas(const std::string& name) const;
  std::shared_ptr<platform::Sound> getSound(const std::string& name) const;
  platform::XMLRef getXml(const std::string& name) const;
  platform::Value getObject(const std::string& name) const;
  platform::ByteArrayRef getByteArray(const std::string& name) const;

  void addTexture(const std::string& name, const platform::TextureRef& texture);
  // Scene-graph atlases and character atlases share one store.
  void addAtlas(const std::string& name, const platform::ObjectRef& atlas);
  void addSound(const std::string& name, const std::shared_ptr<platform::Sound>& sound);
  void addSoundChannel(const std::string& name, const std::shared_ptr<platform::SoundChannel>& channel);
  void addXml(const std::string& name, const platform::XMLRef& xml);
  void addObject(const std::string& name, const platform::Value& object);
  void addByteArray(const std::string& name, const platform::ByteArrayRef& byteArray);

  void removeTexture(const std::string& name, bool dispose);
  void removeTextureAtlas(const std::string& name, bool dispose);
  void removeSound(const std::string& name);
  void removeXml(const std::string& name, bool dispose);
  void removeObject(const std::string& name);
  void removeByteArray(const std::string& name, bool dispose);

  // A character atlas that arrived before its character's record: the
  // facing it holds is kept here and taken when the record comes.
  struct PendingFacing {
    std::string atlasName;
    BundleAtlasInfoRef atlas;
  };
  void keepPendingFacing(const std::string& bundleId, PendingFacing facing);
  std::vector<PendingFacing> takePendingFacings(const std::string& bundleId);

  // Releases every value (textures and atlases disposed, XML released,
  // bytes cleared, sound channels stopped) and empties every store.
  void clear();

  const std::map<std::string, platform::TextureRef>& textures() const { return textures_; }
  const std::map<std::string, std::shared_ptr<platform::Sound>>& sounds() const { return sounds_; }
  const std::map<std::string, platform::XMLRef>& xmls() const { return xmls_; }
  const std::map<std::string, platform::Value>& objects() const { return objects_; }
  const std::map<std::string, platform::ByteArrayRef>& byteArrays() const { return byteArrays_; }

 private:
  const Logger& logger_;
  std::map<std::string, platform::TextureRef> textures_;
  std::map<std::string, platform::ObjectRef> atlases_;
  std::map<std::string, std::shared_ptr<platform::Sound>> sounds_;
  std::map<std::string, std::shared_ptr<platform::SoundChannel>> soundChannels_;
  std::map<std::string, platform::XMLRef> xmls_;
  std::map<std::string, platform::Value> objects_;
  std::map<std::string, platform::ByteArrayRef> byteArrays_;
  std::map<std::string, std::vector<PendingFacing>> pendingFacings_;
};

}  // namespace tarvine
