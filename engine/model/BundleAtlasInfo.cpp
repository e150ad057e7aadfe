#include "engine/model/BundleAtlasInfo.h"

#include "engine/model/NullReferenceError.h"

namespace tarvine {

using platform::Value;

const platform::ClassInfo& BundleAtlasInfo::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<BundleAtlasInfo>("BundleAtlasInfo", &platform::Object::staticClassInfo())
          .field("index", &BundleAtlasInfo::index)
          .build();
  return info;
}

FacingAtlasInfoRef BundleAtlasInfo::getFacingByIndex(uint32_t i) const {
  for (const auto& f : facings)
    if (f && f->index == i) return f;
  return nullptr;
}

BundleAtlasInfo& BundleAtlasInfo::copyJSON(const Value& obj) {
  JsonField::require(obj, "atlas");
  index = obj.get("index").toUint32();
  JsonField::appendRecords(obj.get("facings"), facings, &FacingAtlasInfo::copyJSON);
  return *this;
}

Value BundleAtlasInfo::toJSON() const {
  return Value::map({{"index", index}, {"facings", JsonField::writeRecords(facings, "facing atlas")}});
}

std::shared_ptr<BundleAtlasInfo> BundleAtlasInfo::clone() const {
  auto b = std::make_shared<BundleAtlasInfo>();
  b->index = index;
  for (const auto& f : facings) b->facings.push_back(f ? f->clone() : nullptr);
  return b;
}

void BundleAtlasInfo::toPartInfos(const std::string& name, std::vector<PartInfoRef>& partInfos) const {
  for (const auto& f : facings) {
    if (!f) throw NullReferenceError("facing atlas");
    for (const auto& p : f->parts) {
      if (!p) throw NullReferenceError("part atlas");
      PartInfoRef part;
      for (const auto& candidate : partInfos)
        if (candidate && candidate->alias == p->alias) {
          part = candidate;
          break;
        }
      if (!part) {
        part = std::make_shared<PartInfo>();
        part->alias = p->alias;
        partInfos.push_back(part);
      }
      auto facing = part->getFacingInfoByDegree(static_cast<int32_t>(f->index));
      if (!facing) {
        facing = std::make_shared<FacingInfo>();
        facing->degree = static_cast<int32_t>(f->index);
        facing->defaultIndex = p->defaultIndex;
        facing->textureName = name;
        facing->reverse = false;
        part->facings.push_back(facing);
      }
      facing->cells.insert(facing->cells.end(), p->cells.begin(), p->cells.end());
    }
  }
}

std::vector<PartInfoRef> BundleAtlasInfo::toPartInfos(const std::string& name) const {
  std::vector<PartInfoRef> list;
  toPartInfos(name, list);
  return list;
}

}  // namespace tarvine
