#include "engine/model/FacingAtlasInfo.h"

#include "engine/model/NullReferenceError.h"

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
  Value list = obj.get("parts");
  if (list.isArray()) {
    for (size_t i = 0; i < list.length(); ++i) {
      auto p = std::make_shared<PartAtlasInfo>();
      p->copyJSON(list.at(i));
      parts.push_back(p);
    }
  }
  return *this;
}

Value FacingAtlasInfo::toJSON() const {
  Value list = Value::array();
  for (const auto& p : parts) {
    if (!p) throw NullReferenceError("part atlas");
    list.push(p->toJSON());
  }
  return Value::map({{"index", index}, {"parts", list}});
}

std::shared_ptr<FacingAtlasInfo> FacingAtlasInfo::clone() const {
  auto f = std::make_shared<FacingAtlasInfo>();
  f->index = index;
  for (const auto& p : parts) f->parts.push_back(p ? p->clone() : nullptr);
  return f;
}

}  // namespace tarvine
