#pragma once
// One facing within a character atlas: its angle and the parts cut for it.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/model/PartAtlasInfo.h"

namespace tarvine {

class RecordTable;

class FacingAtlasInfo : public platform::Object {
  PLATFORM_OBJECT(FacingAtlasInfo)

 public:
  // The fields, in the order of their keys.
  static const RecordTable& fieldTable();

  uint32_t index = 0;  // the facing angle in degrees
  std::vector<PartAtlasInfoRef> parts;

  virtual PartAtlasInfoRef getPartByAlias(const std::string& alias) const;
  // The part at position i, or null when i is out of range.
  virtual PartAtlasInfoRef getPartByIndex(int64_t i) const;
  virtual FacingAtlasInfo& copyJSON(const platform::Value& obj);
  virtual platform::Value toJSON() const;
  virtual std::shared_ptr<FacingAtlasInfo> clone() const;
};

using FacingAtlasInfoRef = std::shared_ptr<FacingAtlasInfo>;

}  // namespace tarvine
