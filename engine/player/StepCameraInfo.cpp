#include "engine/player/StepCameraInfo.h"

#include "engine/model/JsonField.h"

namespace tarvine {

using platform::Value;

StepCameraInfo& StepCameraInfo::copyJSON(const Value& o) {
  JsonField::require(o, "StepCameraInfo");
  alias = JsonField::text(o.get("a"));
  x = o.get("x").toNumber();
  y = o.get("y").toNumber();
  z = o.get("z").toNumber();
  focal = o.get("f").toNumber();
  speed = o.get("s").toNumber();
  return *this;
}

StepCameraInfo& StepCameraInfo::copyFrom(const StepCameraInfo& other) {
  if (&other != this) *this = other;
  return *this;
}

Value StepCameraInfo::toJSON() const {
  return Value::map(
      {{"a", JsonField::toValue(alias)}, {"x", x}, {"y", y}, {"z", z}, {"f", focal}, {"s", speed}});
}

std::shared_ptr<StepCameraInfo> StepCameraInfo::clone() const {
  return std::make_shared<StepCameraInfo>(*this);
}

void StepCameraInfo::clear() {
  *this = StepCameraInfo();
}

}  // namespace tarvine
