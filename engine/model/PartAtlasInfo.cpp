#include "engine/model/PartAtlasInfo.h"

#include "engine/model/RecordTable.h"

namespace tarvine {

using platform::Value;

const RecordTable& PartAtlasInfo::fieldTable() {
  using P = PartAtlasInfo;
  static const RecordTable table(
      "PartAtlasInfo",
      {
          RecordField::field("alias", &P::alias),
          RecordField::records("cells", &P::cells, &PartCellInfo::copyJSON, &PartCellInfo::clonePartCell),
          // Derived from the cells read; copied, not stored.
          RecordField::field("defaultIndex", &P::defaultIndex).notStored(),
      });
  return table;
}

const platform::ClassInfo& PartAtlasInfo::staticClassInfo() {
  static const platform::ClassInfo info =
      fieldTable().classInfo("PartAtlasInfo", &platform::Object::staticClassInfo());
  return info;
}

PartCellInfoRef PartAtlasInfo::getCellById(const std::string& id) const {
  for (const auto& c : cells)
    if (c && c->id == id) return c;
  return nullptr;
}

PartCellInfoRef PartAtlasInfo::getDefaultCell() const { return defaultIndex < cells.size() ? cells[defaultIndex] : nullptr; }

PartAtlasInfo& PartAtlasInfo::copyJSON(const Value& obj) {
  const size_t first = cells.size();
  // Each cell read marked "default" becomes the default as it is read, so a
  // read that fails half-way keeps the default of the cells before.
  auto noteDefaults = [this, first] {
    for (size_t i = first; i < cells.size(); ++i)
      if (cells[i]->normal) defaultIndex = static_cast<uint32_t>(i);
  };
  try {
    fieldTable().read(*this, obj);
  } catch (...) {
    noteDefaults();
    throw;
  }
  noteDefaults();
  return *this;
}

Value PartAtlasInfo::toJSON() const { return fieldTable().write(*this); }

std::shared_ptr<PartAtlasInfo> PartAtlasInfo::clone() const {
  auto c = std::make_shared<PartAtlasInfo>();
  fieldTable().copy(*c, *this);
  return c;
}

}  // namespace tarvine
