#include "engine/model/PartAtlasInfo.h"

namespace tarvine {

using platform::Value;

const platform::ClassInfo& PartAtlasInfo::staticClassInfo() {
  static const auto info = platform::ClassBuilder<PartAtlasInfo>("PartAtlasInfo", &platform::Object::staticClassInfo())
                               .field("defaultIndex", &PartAtlasInfo::defaultIndex)
                               .build();
  return info;
}

PartCellInfoRef PartAtlasInfo::getCellById(const std::string& id) const {
  for (const auto& c : cells)
    if (c && c->id == id) return c;
  return nullptr;
}

PartCellInfoRef PartAtlasInfo::getDefaultCell() const { return defaultIndex < cells.size() ? cells[defaultIndex] : nullptr; }

PartAtlasInfo& PartAtlasInfo::copyJSON(const Value& obj) {
  JsonField::require(obj, "part atlas");
  alias = JsonField::text(obj.get("alias"));
  Value list = obj.get("cells");
  if (list.isArray()) {
    for (size_t i = 0; i < list.length(); ++i) {
      auto cell = std::make_shared<PartCellInfo>();
      cell->copyJSON(list.at(i));
      cells.push_back(cell);
      if (cell->normal) defaultIndex = static_cast<uint32_t>(cells.size() - 1);
    }
  }
  return *this;
}

Value PartAtlasInfo::toJSON() const {
  return Value::map({{"alias", JsonField::toValue(alias)}, {"cells", JsonField::writeRecords(cells, "cell")}});
}

std::shared_ptr<PartAtlasInfo> PartAtlasInfo::clone() const {
  auto p = std::make_shared<PartAtlasInfo>();
  p->alias = alias;
  p->defaultIndex = defaultIndex;
  for (const auto& c : cells) p->cells.push_back(c ? c->clonePartCell() : nullptr);
  return p;
}

}  // namespace tarvine
