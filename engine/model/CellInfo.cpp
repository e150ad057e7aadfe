#include "engine/model/CellInfo.h"

namespace tarvine {

using platform::Value;

const platform::ClassInfo& CellInfo::staticClassInfo() {
  static const auto info = platform::ClassBuilder<CellInfo>("CellInfo", &platform::Object::staticClassInfo())
                               .field("x", &CellInfo::x)
                               .field("y", &CellInfo::y)
                               .field("width", &CellInfo::width)
                               .field("height", &CellInfo::height)
                               .field("ox", &CellInfo::ox)
                               .field("oy", &CellInfo::oy)
                               .field("originalWidth", &CellInfo::originalWidth)
                               .field("originalHeight", &CellInfo::originalHeight)
                               .field("rotated", &CellInfo::rotated)
                               .build();
  return info;
}

CellInfo& CellInfo::copyJSON(const Value& obj) {
  JsonField::require(obj, "cell");
  id = JsonField::text(obj.get("id"));
  x = obj.get("x").toNumber();
  y = obj.get("y").toNumber();
  width = obj.get("width").toNumber();
  height = obj.get("height").toNumber();
  ox = obj.get("ox").toNumber();
  oy = obj.get("oy").toNumber();
  originalWidth = obj.get("originalWidth").toNumber();
  originalHeight = obj.get("originalHeight").toNumber();
  rotated = obj.get("rotated").truthy();
  normal = obj.get("default").truthy();
  return *this;
}

Value CellInfo::toJSON() const {
  return Value::map({{"id", JsonField::toValue(id)},
                     {"x", x},
                     {"y", y},
                     {"width", width},
                     {"height", height},
                     {"ox", ox},
                     {"oy", oy},
                     {"originalWidth", originalWidth},
                     {"originalHeight", originalHeight},
                     {"rotated", rotated},
                     {"default", normal}});
}

void CellInfo::copyCellTo(CellInfo& c) const {
  c.id = id;
  c.x = x;
  c.y = y;
  c.width = width;
  c.height = height;
  c.ox = ox;
  c.oy = oy;
  c.normal = normal;
  c.originalWidth = originalWidth;
  c.originalHeight = originalHeight;
  c.rotated = rotated;
}

std::shared_ptr<CellInfo> CellInfo::clone() const {
  auto c = std::make_shared<CellInfo>();
  copyCellTo(*c);
  return c;
}

}  // namespace tarvine
