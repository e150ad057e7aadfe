#include "engine/model/PartInfo.h"

#include <algorithm>

namespace tarvine {

using platform::Value;

const platform::ClassInfo& PartInfo::staticClassInfo() {
  static const auto info = platform::ClassBuilder<PartInfo>("PartInfo", &platform::Object::staticClassInfo()).build();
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
  for (size_t i = 0; i < n; ++i) present.push_back(facings[i]->degree);
  for (size_t i = 0; i < n; ++i) {
    int32_t d = facings[i]->degree;
    if (d < 1 || d > 179) continue;
    if (std::find(present.begin(), present.end(), 360 - d) != present.end()) continue;
    auto mirror = facings[i]->clone();
    mirror->degree = 360 - d;
    mirror->reverse = true;
    facings.push_back(mirror);
  }
}

PartInfo& PartInfo::copyJSON(const Value& obj) {
  JsonField::require(obj, "part");
  alias = JsonField::text(obj.get("id"));
  label = JsonField::text(obj.get("label"));
  JsonField::appendRecords(JsonField::requireArray(obj, "facing"), facings, &FacingInfo::copyJSON);
  return *this;
}

std::shared_ptr<PartInfo> PartInfo::clone() const {
  auto p = std::make_shared<PartInfo>();
  p->alias = alias;
  p->label = label;
  for (const auto& f : facings) p->facings.push_back(f->clone());
  return p;
}

}  // namespace tarvine
