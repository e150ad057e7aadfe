/*
 * Loads, stores, copies and searches the attachment slots of a part cell, on top of the fields the
 * base cell's table handles. Every record operation goes through one table, whose single row of
 * its own passes the slot list to the three hooks. The base rows run before that row, so the slots
 * come last in reading, writing and copying.
 */
#include "engine/model/PartCellInfo.h"

#include "engine/model/NullReferenceError.h"
#include "engine/model/RecordTable.h"

namespace tarvine {

using platform::Value;

namespace {

// A missing, non-array or empty "links" keeps the cell's slots; otherwise a
// slot is appended per element. A paste slot carries a leading "#" in memory.
void readLinks(platform::Object& o, const Value& list) {
  auto& links = static_cast<PartCellInfo&>(o).links;
  if (!list.isArray() || list.length() == 0) return;
  for (size_t i = 0; i < list.length(); ++i) {
    Value e = list.at(i);
    // Slots appended before the null element stay in the list when this throws.
    if (e.isNullish()) throw NullReferenceError("slot " + std::to_string(i));
    std::string sid = JsonField::text(e.get("id")).value_or("");
    // The number passes through a signed integer, so a stored -1 becomes 4294967295.
    auto type = static_cast<uint32_t>(e.get("type").toInt32());
    // A paste slot stored as "hat" is built with the id "#hat", and one without an id with "#".
    if (type == Slot::TYPE_PASTE) sid.insert(0, 1, '#');
    links.push_back(std::make_shared<Slot>(sid, type, MxPoint(e.get("x").toNumber(), e.get("y").toNumber(), 0)));
  }
}

// Always a new array, paste ids without their "#".
Value writeLinks(const platform::Object& o) {
  Value list = Value::array();
  for (const auto& s : static_cast<const PartCellInfo&>(o).links) {
    std::string sid = s->id();
    if (s->type() == Slot::TYPE_PASTE && !sid.empty()) sid.erase(0, 1);
    list.push(Value::map({{"id", sid}, {"type", s->type()}, {"x", s->point().x}, {"y", s->point().y}}));
  }
  return list;
}

// Copying replaces the target's slots, where reading appends. It clears the target first, so both
// arguments must be different objects; RecordTable::copy returns early when they are the same.
void copyLinks(platform::Object& to, const platform::Object& from) {
  auto& links = static_cast<PartCellInfo&>(to).links;
  links.clear();
  for (const auto& s : static_cast<const PartCellInfo&>(from).links) links.push_back(s->clone());
}

}  // namespace

const RecordTable& PartCellInfo::fieldTable() {
  // A custom row starts with no key and with reading, writing and copying off, so each of the four
  // calls is needed.
  static const RecordTable table(
      "PartCellInfo",
      {
          // Slots are not reflected: their fields are private to Slot.
          RecordField::custom("links", nullptr)
              .key("links")
              .readWith(readLinks)
              .writeWith(writeLinks)
              .copyWith(copyLinks),
      },
      &CellInfo::fieldTable());
  return table;
}

const platform::ClassInfo& PartCellInfo::staticClassInfo() {
  static const platform::ClassInfo info =
      fieldTable().classInfo("PartCellInfo", &CellInfo::staticClassInfo());
  return info;
}

PartCellInfo& PartCellInfo::copyJSON(const Value& obj) {
  fieldTable().read(*this, obj);
  return *this;
}

Value PartCellInfo::toJSON() const { return fieldTable().write(*this); }

std::shared_ptr<PartCellInfo> PartCellInfo::clonePartCell() const {
  auto c = std::make_shared<PartCellInfo>();
  fieldTable().copy(*c, *this);
  return c;
}

std::shared_ptr<CellInfo> PartCellInfo::clone() const { return clonePartCell(); }

// Compares the id held in memory, so a paste slot is found as "#hat", not "hat". The first match
// wins.
SlotRef PartCellInfo::getSlotById(const std::string& id) const {
  for (const auto& s : links)
    if (s->id() == id) return s;
  return nullptr;
}

}  // namespace tarvine
