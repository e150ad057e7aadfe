/*
 * Reads one view angle of a part and works out which of its cells is the default. The field table
 * fills the record; copyJSON() then looks through the newly read cells for the default mark and
 * keeps its position in defaultIndex, which getDefaultCell() uses.
 */
#include "engine/model/FacingInfo.h"

#include "engine/model/RecordTable.h"

namespace tarvine {

using platform::Value;

// Read only; the mirror mark, the atlas name and the default cell are not stored.
const RecordTable& FacingInfo::fieldTable() {
  using F = FacingInfo;
  static const RecordTable table(
      "FacingInfo",
      {
          RecordField::field("degree", &F::degree),
          RecordField::field("reverse", &F::reverse).notStored(),
          RecordField::field("textureName", &F::textureName).notStored(),
          RecordField::field("defaultIndex", &F::defaultIndex).notStored(),
          RecordField::records("cells", &F::cells, &PartCellInfo::copyJSON, &PartCellInfo::clonePartCell)
              .required(),
      });
  return table;
}

const platform::ClassInfo& FacingInfo::staticClassInfo() {
  static const platform::ClassInfo info =
      fieldTable().classInfo("FacingInfo", &platform::Object::staticClassInfo());
  return info;
}

// The first cell with the id wins. Entries are used without a null test, so the list must hold no
// null cells.
PartCellInfoRef FacingInfo::getCell(const std::string& id) const {
  for (const auto& c : cells)
    if (c->id == id) return c;
  return nullptr;
}

// The bounds test also covers an empty list, where defaultIndex 0 gives null.
PartCellInfoRef FacingInfo::getDefaultCell() const { return defaultIndex < cells.size() ? cells[defaultIndex] : nullptr; }

FacingInfo& FacingInfo::copyJSON(const Value& obj) {
  // Taken before reading, so that the search covers the new positions: with 2 cells before and 5
  // after, cells 2 to 4 are examined.
  const size_t first = cells.size();
  fieldTable().read(*this, obj);
  // Stays 0 when no new cell is marked, which makes the first cell of the whole list the default.
  uint32_t candidate = 0;  // the last cell read marked "default"
  for (size_t i = first; i < cells.size(); ++i)
    if (cells[i]->normal) candidate = static_cast<uint32_t>(i);
  defaultIndex = candidate;
  return *this;
}

std::shared_ptr<FacingInfo> FacingInfo::clone() const {
  auto f = std::make_shared<FacingInfo>();
  fieldTable().copy(*f, *this);
  return f;
}

}  // namespace tarvine
