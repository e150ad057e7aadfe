#pragma once
// One atlas image of a character: the facings whose part cells it holds.
// Merged into the character's part list it makes the part and facing records.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/model/FacingAtlasInfo.h"
#include "engine/model/PartInfo.h"

namespace tarvine {

class RecordTable;

class BundleAtlasInfo : public platform::Object {
  PLATFORM_OBJECT(BundleAtlasInfo)

 public:
  // The fields, in the order of their keys.
  static const RecordTable& fieldTable();

  uint32_t index = 0;
  std::vector<FacingAtlasInfoRef> facings;

  virtual FacingAtlasInfoRef getFacingByIndex(uint32_t index) const;
  virtual BundleAtlasInfo& copyJSON(const platform::Value& obj);
  virtual platform::Value toJSON() const;
  virtual std::shared_ptr<BundleAtlasInfo> clone() const;
  // Merges every facing's parts into partInfos: a part is found by alias or
  // appended, its facing found by degree or appended (with this atlas's name
  // as textureName), and the cells (the same objects) appended to it.
  virtual void toPartInfos(const std::string& name, std::vector<PartInfoRef>& partInfos) const;
  std::vector<PartInfoRef> toPartInfos(const std::string& name) const;
};

using BundleAtlasInfoRef = std::shared_ptr<BundleAtlasInfo>;

}  // namespace tarvine
