/*
 * Keeps the parts of one facing and finds them by alias or position. Reading, writing, cloning and
 * the class description share one field table, which hands each part on to the methods of
 * PartAtlasInfo.
 */
#include "engine/model/FacingAtlasInfo.h"

#include "engine/model/RecordTable.h"

namespace tarvine {

using platform::Value;

const RecordTable& FacingAtlasInfo::fieldTable() {
  using F = FacingAtlasInfo;
  // The parts entry names the functions that read and clone a single part, so a change to a part's
  // own fields belongs in PartAtlasInfo.
  static const RecordTable table(
      "FacingAtlasInfo",
      {
          RecordField::field("index", &F::index),
          RecordField::records("parts", &F::parts, &PartAtlasInfo::copyJSON, &PartAtlasInfo::clone),
      });
  return table;
}

const platform::ClassInfo& FacingAtlasInfo::staticClassInfo() {
  static const platform::ClassInfo info =
      fieldTable().classInfo("FacingAtlasInfo", &platform::Object::staticClassInfo());
  return info;
}

// The first match in list order wins when an alias repeats; null entries are skipped, and no match
// gives null.
PartAtlasInfoRef FacingAtlasInfo::getPartByAlias(const std::string& alias) const {
  for (const auto& p : parts)
    if (p && p->alias == alias) return p;
  return nullptr;
}

// With three parts, 0 to 2 are valid, while -1 and 3 give null.
PartAtlasInfoRef FacingAtlasInfo::getPartByIndex(int64_t i) const {
  return i >= 0 && static_cast<size_t>(i) < parts.size() ? parts[static_cast<size_t>(i)] : nullptr;
}

FacingAtlasInfo& FacingAtlasInfo::copyJSON(const Value& obj) {
  fieldTable().read(*this, obj);
  return *this;
}

Value FacingAtlasInfo::toJSON() const { return fieldTable().write(*this); }

std::shared_ptr<FacingAtlasInfo> FacingAtlasInfo::clone() const {
  auto c = std::make_shared<FacingAtlasInfo>();
  fieldTable().copy(*c, *this);
  return c;
}

}  // namespace tarvine
