#pragma once
// One view angle of a part: its degree, whether it mirrors another facing, the
// atlas its cells are cut from, and its cells.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/model/PartCellInfo.h"

namespace tarvine {

class RecordTable;

class FacingInfo : public platform::Object {
  PLATFORM_OBJECT(FacingInfo)

 public:
  // The fields, in the order of their keys.
  static const RecordTable& fieldTable();

  int32_t degree = 0;
  bool reverse = false;
  Text textureName;
  uint32_t defaultIndex = 0;
  std::vector<PartCellInfoRef> cells;

  virtual PartCellInfoRef getCell(const std::string& id) const;
  // The cell at defaultIndex, or null when there is none.
  virtual PartCellInfoRef getDefaultCell() const;
  // Reads "degree" and the required "cells"; the last cell marked "default" becomes the default.
  virtual FacingInfo& copyJSON(const platform::Value& obj);
  virtual std::shared_ptr<FacingInfo> clone() const;
};

using FacingInfoRef = std::shared_ptr<FacingInfo>;

}  // namespace tarvine
