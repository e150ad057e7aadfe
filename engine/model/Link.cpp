/*
 * Stores the two ends of a joint and describes its plain fields for access by name.
 */
#include "engine/model/Link.h"

namespace tarvine {

const platform::ClassInfo& Link::staticClassInfo() {
  // The target and the slots are not registered here, so they are reached through the C++ members
  // alone.
  static const auto info = platform::ClassBuilder<Link>("Link", &platform::Object::staticClassInfo())
                               .field("type", &Link::type)
                               .field("front", &Link::front)
                               .build();
  return info;
}

Link::Link(std::weak_ptr<platform::Object> target, SlotRef slot, SlotRef linkSlot, uint32_t type, bool front)
    : target(std::move(target)), slot(std::move(slot)), linkSlot(std::move(linkSlot)), type(type), front(front) {}

}  // namespace tarvine
