/*
 * Loads and clones a character part through its field table, finds a facing by its degree, and
 * fills in the facings that can be had by mirroring. Mirroring works on the facings already
 * loaded, so it has to follow copyJSON.
 */
#include "engine/model/PartInfo.h"

#include <algorithm>

#include "engine/model/RecordTable.h"

namespace tarvine {

using platform::Value;

// Read only (parts come from the atlas description, never from a writer).
const RecordTable& PartInfo::fieldTable() {
  using P = PartInfo;
  // Rows run in this order, so when "facing" is not an array the alias and label are already set
  // as the read throws.
  static const RecordTable table(
      "PartInfo",
      {
          RecordField::field("alias", &P::alias).key("id"),
          RecordField::field("label", &P::label),
          RecordField::records("facings", &P::facings, &FacingInfo::copyJSON, &FacingInfo::clone)
              .key("facing")
              .required(),
      });
  return table;
}

const platform::ClassInfo& PartInfo::staticClassInfo() {
  static const platform::ClassInfo info =
      fieldTable().classInfo("PartInfo", &platform::Object::staticClassInfo());
  return info;
}

FacingInfoRef PartInfo::getFacingInfoByDegree(int32_t degree) const {
  for (const auto& f : facings)
    if (f->degree == degree) return f;
  return nullptr;
}

void PartInfo::generateReverseFacings() {
  const size_t n = facings.size();
  std::vector<int32_t> present;
  present.reserve(n);
  // Degrees are noted before anything is appended. With 45, 90 and 270 loaded, 45 gains a mirror
  // at 315, while 90 gets none because 270 exists.
  for (size_t i = 0; i < n; ++i) present.push_back(facings[i]->degree);
  for (size_t i = 0; i < n; ++i) {
    int32_t d = facings[i]->degree;
    // 0 and 180 are left out because they mirror onto 0 (as 360) and 180 themselves.
    if (d < 1 || d > 179) continue;
    if (std::find(present.begin(), present.end(), 360 - d) != present.end()) continue;
    auto mirror = facings[i]->clone();
    mirror->degree = 360 - d;
    mirror->reverse = true;
    facings.push_back(mirror);
  }
}

PartInfo& PartInfo::copyJSON(const Value& obj) {
  fieldTable().read(*this, obj);
  return *this;
}

std::shared_ptr<PartInfo> PartInfo::clone() const {
  auto p = std::make_shared<PartInfo>();
  fieldTable().copy(*p, *this);
  return p;
}

}  // namespace tarvine
