/*
 * Holds an attachment point's id, kind and coordinates and decides whether two of them join.
 * Coordinates are copied on the way in, so moving one slot's point does not move another's.
 */
#include "engine/model/Slot.h"

namespace tarvine {

const platform::ClassInfo& Slot::staticClassInfo() {
  static const auto info = platform::ClassBuilder<Slot>("Slot", &platform::Object::staticClassInfo())
                               .custom("id", [](const Slot& s) { return platform::Value(s.id()); })
                               .custom("type", [](const Slot& s) { return platform::Value(s.type()); })
                               .build();
  return info;
}

Slot::Slot(std::string id, uint32_t type, const MxPoint& point)
    : _id(std::move(id)), _type(type), _point(point.x, point.y, point.z) {}

void Slot::reset(const std::string& id, uint32_t type) {
  _id = id;
  _type = type;
  _point.make(0, 0, 0);
}

Slot& Slot::copyFrom(const Slot& other) {
  _id = other._id;
  _type = other._type;
  _point.copyFrom(other._point);
  return *this;
}

void Slot::resetByPoint(const MxPoint& point) { _point.copyFrom(point); }

std::shared_ptr<Slot> Slot::clone() const { return std::make_shared<Slot>(_id, _type, _point); }

bool Slot::isMatch(const Slot& other) const {
  // The test has a direction: slotting "arm" asked about keyway "arm" matches, but the keyway
  // asked about the slotting slot does not. Two slotting slots never match.
  return _id == other._id && _type == TYPE_SLOTTING && (other._type == TYPE_KEYWAY || other._type == TYPE_PASTE);
}

}  // namespace tarvine
