#pragma once
// An attachment point of a part image: its id, its kind and its own point.
// Two parts join where a slotting slot meets a keyway or paste slot of the same id.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/foundation/MxPoint.h"
#include "platform/core/Object.h"

namespace tarvine {

class Slot : public platform::Object {
  PLATFORM_OBJECT(Slot)

 public:
  static constexpr uint32_t TYPE_SLOTTING = 0;
  static constexpr uint32_t TYPE_KEYWAY = 1;
  static constexpr uint32_t TYPE_PASTE = 2;
  static constexpr uint32_t TYPE_GENERAL = 10;
  static constexpr const char* ID_NONE = "none";

  // The point's coordinates are copied; the slot never shares a point.
  Slot(std::string id, uint32_t type, const MxPoint& point);

  // Sets id and type and moves the point to the origin.
  virtual void reset(const std::string& id, uint32_t type);
  // Takes id, type and coordinates of the other slot.
  virtual Slot& copyFrom(const Slot& other);
  virtual void resetByPoint(const MxPoint& point);
  virtual std::shared_ptr<Slot> clone() const;
  // Asked of the slotting slot: same id, this one slotting, the other a keyway or paste.
  virtual bool isMatch(const Slot& other) const;

  const MxPoint& point() const { return _point; }
  MxPoint& point() { return _point; }
  const std::string& id() const { return _id; }
  uint32_t type() const { return _type; }

 private:
  std::string _id;
  uint32_t _type;
  MxPoint _point;
};

using SlotRef = std::shared_ptr<Slot>;

}  // namespace tarvine
