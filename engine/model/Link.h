#pragma once
// A joint between two placed parts: the scene object on the other side, the
// two slots that meet, its kind and whether it is drawn in front. The rig
// makes and reads links; the record only carries them.

#include <cstdint>
#include <memory>

#include "engine/model/Slot.h"
#include "platform/core/Object.h"

namespace tarvine {

class Link : public platform::Object {
  PLATFORM_OBJECT(Link)

 public:
  // The target is held weakly: two parts link to each other, and their owner
  // keeps them alive.
  Link(std::weak_ptr<platform::Object> target, SlotRef slot, SlotRef linkSlot, uint32_t type, bool front);

  std::weak_ptr<platform::Object> target;
  SlotRef slot;
  SlotRef linkSlot;
  uint32_t type;
  bool front;
};

}  // namespace tarvine
