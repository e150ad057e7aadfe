/*
 * Registers the base scene class for access by property name: exists goes through its virtual
 * accessors, so overrides take effect there too, while active is bound directly as a field.
 */
#include "engine/rig/MxBasic.h"

namespace tarvine {

const platform::ClassInfo& MxBasic::staticClassInfo() {
  static const platform::ClassInfo info =
      platform::ClassBuilder<MxBasic>("MxBasic", &platform::Object::staticClassInfo())
          .custom(
              "exists", [](const MxBasic& o) { return platform::Value(o.exists()); },
              [](MxBasic& o, const platform::Value& v) { o.setExists(v.truthy()); })
          .field("active", &MxBasic::active)
          .build();
  return info;
}

MxBasic::MxBasic(Key) {}
MxBasic::~MxBasic() = default;

}  // namespace tarvine
