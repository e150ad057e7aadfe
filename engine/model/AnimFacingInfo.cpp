/*
 * Reads, writes, copies and describes one facing record through a single field table, so a row
 * added there takes part in all of them.
 */
#include "engine/model/AnimFacingInfo.h"

#include "engine/model/RecordTable.h"

namespace tarvine {

using platform::Value;

const RecordTable& AnimFacingInfo::fieldTable() {
  using F = AnimFacingInfo;
  // Built on first use and then shared. The record rows also carry the element's reader and clone
  // function, because the elements are objects with tables of their own.
  static const RecordTable table(
      "AnimFacingInfo",
      {
          RecordField::field("facing", &F::facing).key("A13"),
          RecordField::records("frames", &F::frames, &AnimFrameInfo::copyJOSN, &AnimFrameInfo::clone)
              .key("A16"),
          RecordField::records("parts", &F::parts, &AnimPartInfo::copyJOSN, &AnimPartInfo::clone).key("A14"),
      });
  return table;
}

const platform::ClassInfo& AnimFacingInfo::staticClassInfo() {
  static const platform::ClassInfo info =
      fieldTable().classInfo("AnimFacingInfo", &platform::Object::staticClassInfo());
  return info;
}

AnimFacingInfo& AnimFacingInfo::copyJOSN(const Value& obj) {
  fieldTable().read(*this, obj);
  return *this;
}

Value AnimFacingInfo::toJSON() const { return fieldTable().write(*this); }

std::shared_ptr<AnimFacingInfo> AnimFacingInfo::clone() const {
  auto c = std::make_shared<AnimFacingInfo>();
  fieldTable().copy(*c, *this);
  return c;
}

}  // namespace tarvine
