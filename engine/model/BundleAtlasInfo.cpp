/*
 * Loads, saves and clones the record of one atlas image and turns its facings into part records.
 * toPartInfos finds or creates the part and then its facing before adding the cells, so passing
 * the same list to several atlases in turn gathers their parts in one place.
 */
#include "engine/model/BundleAtlasInfo.h"

#include "engine/model/NullReferenceError.h"
#include "engine/model/RecordTable.h"

namespace tarvine {

using platform::Value;

const RecordTable& BundleAtlasInfo::fieldTable() {
  using B = BundleAtlasInfo;
  static const RecordTable table(
      "BundleAtlasInfo",
      {
          RecordField::field("index", &B::index),
          RecordField::records("facings", &B::facings, &FacingAtlasInfo::copyJSON, &FacingAtlasInfo::clone),
      });
  return table;
}

const platform::ClassInfo& BundleAtlasInfo::staticClassInfo() {
  static const platform::ClassInfo info =
      fieldTable().classInfo("BundleAtlasInfo", &platform::Object::staticClassInfo());
  return info;
}

FacingAtlasInfoRef BundleAtlasInfo::getFacingByIndex(uint32_t i) const {
  // Null entries are skipped here, whereas toPartInfos throws on them.
  for (const auto& f : facings)
    if (f && f->index == i) return f;
  return nullptr;
}

BundleAtlasInfo& BundleAtlasInfo::copyJSON(const Value& obj) {
  fieldTable().read(*this, obj);
  return *this;
}

Value BundleAtlasInfo::toJSON() const { return fieldTable().write(*this); }

std::shared_ptr<BundleAtlasInfo> BundleAtlasInfo::clone() const {
  auto c = std::make_shared<BundleAtlasInfo>();
  fieldTable().copy(*c, *this);
  return c;
}

void BundleAtlasInfo::toPartInfos(const std::string& name, std::vector<PartInfoRef>& partInfos) const {
  for (const auto& f : facings) {
    // A throw part way through leaves the entries merged so far in partInfos.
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
      // The facing's index serves as the degree, so index 90 fills the part's facing of 90
      // degrees.
      auto facing = part->getFacingInfoByDegree(static_cast<int32_t>(f->index));
      if (!facing) {
        facing = std::make_shared<FacingInfo>();
        facing->degree = static_cast<int32_t>(f->index);
        // These values are set only on creation; a facing that already exists keeps its own
        // default index and texture name.
        facing->defaultIndex = p->defaultIndex;
        facing->textureName = name;
        facing->reverse = false;
        part->facings.push_back(facing);
      }
      // Nothing filters duplicates: merging an atlas with three cells for a facing twice into one
      // list leaves six.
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
