#pragma once
// The root of a character's atlas description: the character id and its atlas images.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/model/BundleAtlasInfo.h"

namespace tarvine {

class RecordTable;

class TextureAtlasesInfo : public platform::Object {
  PLATFORM_OBJECT(TextureAtlasesInfo)

 public:
  // The fields, in the order of their keys.
  static const RecordTable& fieldTable();

  Text id;
  std::vector<BundleAtlasInfoRef> atlases;

  // The atlas at position index when its own index matches, else the first
  // atlas with that index, else null.
  virtual BundleAtlasInfoRef getTextureAtlasByIndex(uint32_t index) const;
  // Merges nothing: the list is returned as it is.
  virtual void toPartInfos(const std::string& name, std::vector<PartInfoRef>& partInfos) const;
  virtual TextureAtlasesInfo& copyJSON(const platform::Value& obj);
  virtual platform::Value toJSON() const;
};

using TextureAtlasesInfoRef = std::shared_ptr<TextureAtlasesInfo>;

}  // namespace tarvine
