#include "engine/player/StepBundleInfo.h"

#include <stdexcept>

#include "engine/foundation/StringUtil.h"
#include "engine/model/JsonField.h"

namespace tarvine {

using platform::Value;

void StepBundleInfo::assignArgs(Value& own, const Value& values) {
  if (values.isNullish() || values.sameReference(own)) return;
  if (!values.isArray())
    throw std::invalid_argument("StepBundleInfo: an action argument list must be an array");
  // Copy first: values may share elements with the own array.
  platform::ValueList copies;
  copies.reserve(values.length());
  for (const auto& v : *values.list()) copies.push_back(StringUtil::cloneObject(v));
  *own.list() = std::move(copies);
}

void StepBundleInfo::setMainAnimArg(const Value& values) {
  assignArgs(_mainAnimArg, values);
}
void StepBundleInfo::setSecondAnimArg(const Value& values) {
  assignArgs(_secondAnimArg, values);
}

StepBundleInfo& StepBundleInfo::copyJSON(const Value& o) {
  JsonField::require(o, "StepBundleInfo");
  id = JsonField::text(o.get("i"));
  alias = JsonField::text(o.get("a"));
  owner = JsonField::text(o.get("o"));
  x = o.get("x").toNumber();
  y = o.get("y").toNumber();
  z = o.get("z").toNumber();
  scale = o.get("s").toNumber();
  facing = o.get("f").toInt32();
  type = o.get("t").toInt32();
  setMainAnimArg(o.get("ai"));
  setSecondAnimArg(o.get("ais"));
  return *this;
}

Value StepBundleInfo::toJSON() const {
  return Value::map({{"i", JsonField::toValue(id)},
                     {"a", JsonField::toValue(alias)},
                     {"x", x},
                     {"y", y},
                     {"z", z},
                     {"s", scale},
                     {"f", facing},
                     {"ai", _mainAnimArg},
                     {"ais", _secondAnimArg},
                     {"o", JsonField::toValue(owner)},
                     {"t", type}});
}

StepBundleInfo& StepBundleInfo::copyFrom(const StepBundleInfo& other) {
  if (&other == this) return *this;
  id = other.id;
  alias = other.alias;
  x = other.x;
  y = other.y;
  z = other.z;
  scale = other.scale;
  facing = other.facing;
  setMainAnimArg(other._mainAnimArg);
  setSecondAnimArg(other._secondAnimArg);
  owner = other.owner;
  return *this;
}

std::shared_ptr<StepBundleInfo> StepBundleInfo::clone() const {
  auto copy = std::make_shared<StepBundleInfo>();
  copy->copyFrom(*this);
  return copy;
}

}  // namespace tarvine
