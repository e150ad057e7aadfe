#pragma once
// A part image with its attachment slots ("links"). A paste slot is stored
// without the leading "#" that it carries in memory.

#include <memory>
#include <vector>

#include "engine/model/CellInfo.h"
#include "engine/model/Slot.h"

namespace tarvine {

class PartCellInfo : public CellInfo {
  PLATFORM_OBJECT(PartCellInfo)

 public:
  // The cell table and "links".
  static const RecordTable& fieldTable();

  std::vector<SlotRef> links;

  // Reads the cell, then appends the slots of a non-empty "links" array.
  PartCellInfo& copyJSON(const platform::Value& obj) override;
  // The cell with "links", always written.
  platform::Value toJSON() const override;
  std::shared_ptr<CellInfo> clone() const override;
  std::shared_ptr<PartCellInfo> clonePartCell() const;
  virtual SlotRef getSlotById(const std::string& id) const;
};

using PartCellInfoRef = std::shared_ptr<PartCellInfo>;

}  // namespace tarvine
