#include "engine/model/PartRatio.h"

namespace tarvine {

using platform::Value;

const platform::ClassInfo& PartRatio::staticClassInfo() {
  static const auto info = platform::ClassBuilder<PartRatio>("PartRatio", &platform::Object::staticClassInfo())
                               .field("ox", &PartRatio::ox)
                               .field("oy", &PartRatio::oy)
                               .field("sx", &PartRatio::sx)
                               .field("sy", &PartRatio::sy)
                               .build();
  return info;
}

PartRatio& PartRatio::copyJSON(const Value& obj) {
  JsonField::require(obj, "part ratio");
  alias = JsonField::text(obj.get("alias"));
  ox = JsonField::truthyOr(obj.get("ox"), 1);
  oy = JsonField::truthyOr(obj.get("oy"), 1);
  sx = JsonField::truthyOr(obj.get("sx"), 1);
  sy = JsonField::truthyOr(obj.get("sy"), 1);
  return *this;
}

Value PartRatio::toJSON() const {
  return Value::map({{"alias", JsonField::toValue(alias)}, {"ox", ox}, {"oy", oy}, {"sx", sx}, {"sy", sy}});
}

std::shared_ptr<PartRatio> PartRatio::clone() const {
  auto r = std::make_shared<PartRatio>();
  r->alias = alias;
  r->ox = ox;
  r->oy = oy;
  r->sx = sx;
  r->sy = sy;
  return r;
}

}  // namespace tarvine
