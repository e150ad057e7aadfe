/*
 * Loads, stores and clones a part's alias and its four ratio numbers, all by running one field
 * table that is built on first use.
 */
#include "engine/model/PartRatio.h"

#include "engine/model/RecordTable.h"

namespace tarvine {

using platform::Value;

// A missing or 0 ratio value reads as 1.
const RecordTable& PartRatio::fieldTable() {
  using R = PartRatio;
  // The 1 given to truthy serves only as the read fallback here. No row asks for empty values to
  // be omitted, so ratios equal to 1 are still written out.
  static const RecordTable table(
      "PartRatio",
      {
          RecordField::field("alias", &R::alias),
          RecordField::field("ox", &R::ox).truthy(1),
          RecordField::field("oy", &R::oy).truthy(1),
          RecordField::field("sx", &R::sx).truthy(1),
          RecordField::field("sy", &R::sy).truthy(1),
      });
  return table;
}

const platform::ClassInfo& PartRatio::staticClassInfo() {
  static const platform::ClassInfo info =
      fieldTable().classInfo("PartRatio", &platform::Object::staticClassInfo());
  return info;
}

PartRatio& PartRatio::copyJSON(const Value& obj) {
  fieldTable().read(*this, obj);
  return *this;
}

Value PartRatio::toJSON() const { return fieldTable().write(*this); }

std::shared_ptr<PartRatio> PartRatio::clone() const {
  auto r = std::make_shared<PartRatio>();
  fieldTable().copy(*r, *this);
  return r;
}

}  // namespace tarvine
