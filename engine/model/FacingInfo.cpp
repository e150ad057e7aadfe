#include "engine/model/FacingInfo.h"

namespace tarvine {

using platform::Value;

const platform::ClassInfo& FacingInfo::staticClassInfo() {
  static const auto info = platform::ClassBuilder<FacingInfo>("FacingInfo", &platform::Object::staticClassInfo())
                               .field("degree", &FacingInfo::degree)
                               .field("reverse", &FacingInfo::reverse)
                               .field("defaultIndex", &FacingInfo::defaultIndex)
                               .build();
  return info;
}

PartCellInfoRef FacingInfo::getCell(const std::string& id) const {
  for (const auto& c : cells)
    if (c->id == id) return c;
  return nullptr;
}

PartCellInfoRef FacingInfo::getDefaultCell() const { return defaultIndex < cells.size() ? cells[defaultIndex] : nullptr; }

FacingInfo& FacingInfo::copyJSON(const Value& obj) {
  JsonField::require(obj, "facing");
  degree = obj.get("degree").toInt32();
  Value list = JsonField::requireArray(obj, "cells");
  uint32_t candidate = 0;
  for (size_t i = 0; i < list.length(); ++i) {
    auto cell = std::make_shared<PartCellInfo>();
    cell->copyJSON(list.at(i));
    cells.push_back(cell);
    if (cell->normal) candidate = static_cast<uint32_t>(cells.size() - 1);
  }
  defaultIndex = candidate;
  return *this;
}

std::shared_ptr<FacingInfo> FacingInfo::clone() const {
  auto f = std::make_shared<FacingInfo>();
  f->degree = degree;
  f->reverse = reverse;
  f->defaultIndex = defaultIndex;
  f->textureName = textureName;
  for (const auto& c : cells) f->cells.push_back(c->clonePartCell());
  return f;
}

}  // namespace tarvine
