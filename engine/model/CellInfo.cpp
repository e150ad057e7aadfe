/*
 * Reads, writes, copies and describes an atlas cell through one field table. The JSON methods, the
 * clone and the class description all go through that table, so a member left out of it is missed
 * by all of them.
 */
#include "engine/model/CellInfo.h"

#include "engine/model/RecordTable.h"

namespace tarvine {

using platform::Value;

// Numbers are taken as they are (a missing one is not-a-number), flags by
// their truthiness; every key is written.
const RecordTable& CellInfo::fieldTable() {
  using C = CellInfo;
  // Built on the first call and shared from then on. The member normal is stored as "default", a
  // reserved word in C++ that cannot name a member.
  static const RecordTable table(
      "CellInfo",
      {
          RecordField::field("id", &C::id),
          RecordField::field("x", &C::x),
          RecordField::field("y", &C::y),
          RecordField::field("width", &C::width),
          RecordField::field("height", &C::height),
          RecordField::field("ox", &C::ox),
          RecordField::field("oy", &C::oy),
          RecordField::field("originalWidth", &C::originalWidth),
          RecordField::field("originalHeight", &C::originalHeight),
          RecordField::field("rotated", &C::rotated),
          RecordField::field("normal", &C::normal).key("default"),
      });
  return table;
}

const platform::ClassInfo& CellInfo::staticClassInfo() {
  static const platform::ClassInfo info =
      fieldTable().classInfo("CellInfo", &platform::Object::staticClassInfo());
  return info;
}

CellInfo& CellInfo::copyJSON(const Value& obj) {
  fieldTable().read(*this, obj);
  return *this;
}

Value CellInfo::toJSON() const { return fieldTable().write(*this); }

// The copy starts with the defaults; a member that the table does not list would stay not-a-number
// or false there.
std::shared_ptr<CellInfo> CellInfo::clone() const {
  auto c = std::make_shared<CellInfo>();
  fieldTable().copy(*c, *this);
  return c;
}

}  // namespace tarvine
