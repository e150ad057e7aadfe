#include "engine/model/PartCellInfo.h"

#include "engine/model/NullReferenceError.h"

namespace tarvine {

using platform::Value;

const platform::ClassInfo& PartCellInfo::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<PartCellInfo>("PartCellInfo", &CellInfo::staticClassInfo()).build();
  return info;
}

PartCellInfo& PartCellInfo::copyJSON(const Value& obj) {
  CellInfo::copyJSON(obj);
  Value list = obj.get("links");
  if (!list.isArray() || list.length() == 0) return *this;
  for (size_t i = 0; i < list.length(); ++i) {
    Value e = list.at(i);
    if (e.isNullish()) throw NullReferenceError("slot " + std::to_string(i));
    std::string sid = JsonField::text(e.get("id")).value_or("");
    auto type = static_cast<uint32_t>(e.get("type").toInt32());
    if (type == Slot::TYPE_PASTE) sid = "#" + sid;
    links.push_back(std::make_shared<Slot>(sid, type, MxPoint(e.get("x").toNumber(), e.get("y").toNumber(), 0)));
  }
  return *this;
}

Value PartCellInfo::toJSON() const {
  Value o = CellInfo::toJSON();
  Value list = Value::array();
  for (const auto& s : links) {
    std::string sid = s->id();
    if (s->type() == Slot::TYPE_PASTE && !sid.empty()) sid.erase(0, 1);
    list.push(Value::map({{"id", sid}, {"type", s->type()}, {"x", s->point().x}, {"y", s->point().y}}));
  }
  o.set("links", list);
  return o;
}

std::shared_ptr<PartCellInfo> PartCellInfo::clonePartCell() const {
  auto c = std::make_shared<PartCellInfo>();
  copyCellTo(*c);
  for (const auto& s : links) c->links.push_back(s->clone());
  return c;
}

std::shared_ptr<CellInfo> PartCellInfo::clone() const { return clonePartCell(); }

SlotRef PartCellInfo::getSlotById(const std::string& id) const {
  for (const auto& s : links)
    if (s->id() == id) return s;
  return nullptr;
}

}  // namespace tarvine
