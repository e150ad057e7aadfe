#include "engine/model/FacingAtlasInfo.h"

namespace tarvine {

using platform::Value;

const platform::ClassInfo& FacingAtlasInfo::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<FacingAtlasInfo>("FacingAtlasInfo", &platform::Object::staticClassInfo())
          .field("index", &FacingAtlasInfo::index)
          .build();
  return info;
}

PartAtlasInfoRef FacingAtlasInfo::getPartByAlias(const std::string& alias) const {
  for (const auto& p : parts)
    if (p && p->alias == alias) return p;
  return nullptr;
}

PartAtlasInfoRef FacingAtlasInfo::getPartByIndex(int64_t i) const {
  return i >= 0 && static_cast<size_t>(i) < parts.size() ? parts[static_cast<size_t>(i)] : nullptr;
}

FacingAtlasInfo& FacingAtlasInfo::copyJSON(const Value& obj) {
  JsonField::require(obj, "facing atlas");
  index = obj.get("index").toUint32();
  JsonField::appendRecords(obj.get("parts"), parts, &PartAtlasInfo::copyJSON);
  return *this;
}

Value FacingAtlasInfo::toJSON() const {
  return Value::map({{"index", index}, {"parts", JsonField::writeRecords(parts, "part atlas")}});
}

std::shared_ptr<FacingAtlasInfo> FacingAtlasInfo::clone() const {
  auto f = std::make_shared<FacingAtlasInfo>();
  f->index = index;
  for (const auto& p : parts) f->parts.push_back(p ? p->clone() : nullptr);
  return f;
}

}  // namespace tarvine
