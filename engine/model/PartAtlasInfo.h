#pragma once
// One part's cells within one facing of a character atlas description.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/model/PartCellInfo.h"

namespace tarvine {

class RecordTable;

class PartAtlasInfo : public platform::Object {
  PLATFORM_OBJECT(PartAtlasInfo)

 public:
  // The fields, in the order of their keys.
  static const RecordTable& fieldTable();

  Text alias;
  std::vector<PartCellInfoRef> cells;
  uint32_t defaultIndex = 0;  // the last cell read with "default" true; not stored

  virtual PartCellInfoRef getCellById(const std::string& id) const;
  virtual PartCellInfoRef getDefaultCell() const;
  virtual PartAtlasInfo& copyJSON(const platform::Value& obj);
  virtual platform::Value toJSON() const;
  virtual std::shared_ptr<PartAtlasInfo> clone() const;
};

using PartAtlasInfoRef = std::shared_ptr<PartAtlasInfo>;

}  // namespace tarvine
