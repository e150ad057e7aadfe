/*
 * Reads, writes and clones a scene record through one shared table of field rows, and turns its
 * raw placements into uniform entries on request. copyJSON, toJSON, clone and the reflection run
 * over that table, so a row added there reaches them together. getBundleInfos instead walks the
 * bundles array as it stands at the call and builds a new array.
 */
#include "engine/model/SceneInfo.h"

#include "engine/model/NullReferenceError.h"
#include "engine/model/RecordTable.h"

namespace tarvine {

using platform::Value;

namespace {

// A missing or 0 colour is white; any other value counts when it is a
// non-negative integer, else it gives 0.
void readColor(platform::Object& o, const Value& c) {
  uint32_t& color = static_cast<SceneInfo&>(o).color;
  // The range is tested before the cast, because converting an out-of-range double to uint32_t is
  // undefined. 255 stays 255, while -1 takes the last branch and gives black, not white.
  if (!c.truthy())
    color = 0xFFFFFF;
  else
    color = JsonField::isIntegral(c) && c.toNumber() >= 0 && c.toNumber() <= 4294967295.0
                ? static_cast<uint32_t>(c.toNumber())
                : 0;
}

}  // namespace

const RecordTable& SceneInfo::fieldTable() {
  using S = SceneInfo;
  // Built on the first call, then shared. As both arrays append, a second copyJSON adds to the
  // first: two bundles read twice leave four.
  static const RecordTable table(
      "SceneInfo",
      {
          RecordField::field("id", &S::id),
          RecordField::field("color", &S::color).readWith(readColor),
          // Appended to when read; written as the record's own arrays.
          RecordField::field("paths", &S::paths).append().elements(),
          RecordField::field("bundles", &S::bundles).append().elements(),
          // The same object, read, written and cloned.
          RecordField::field("camera", &S::camera),
          RecordField::field("stageWidth", &S::stageWidth).notStored(),
          RecordField::field("stageHeight", &S::stageHeight).notStored(),
          RecordField::field("imagePixel", &S::imagePixel).notStored(),
      });
  return table;
}

const platform::ClassInfo& SceneInfo::staticClassInfo() {
  static const platform::ClassInfo info =
      fieldTable().classInfo("SceneInfo", &platform::Object::staticClassInfo());
  return info;
}

// The arrays start empty rather than null, so that getBundleInfos has a length to walk before
// anything is read.
SceneInfo::SceneInfo() : paths(Value::array()), bundles(Value::array()), camera(nullptr) {}

namespace {

double numberOrZero(const Value& v) { return v.isNumber() ? v.toNumber() : 0; }
}  // namespace

Value SceneInfo::getBundleInfos() const {
  Value out = Value::array();
  for (size_t i = 0; i < bundles.length(); ++i) {
    Value e = bundles.at(i);
    if (e.isNullish()) throw NullReferenceError("placement " + std::to_string(i));
    Value point = e.get("point");
    if (!point.isArray()) throw NullReferenceError("placement " + std::to_string(i) + " has no \"point\"");
    Value facing = e.get("facing");
    Value a = e.get("a");
    // A point of [10, 20, 5] becomes x 10, y 20, z 5. A coordinate or scale that is not a number
    // becomes 0, whereas a missing point throws.
    out.push(Value::map({{"id", JsonField::toValue(JsonField::text(e.get("id")))},
                         {"facing", JsonField::isIntegral(facing) ? facing.toInt32() : 0},
                         {"scale", numberOrZero(e.get("scale"))},
                         {"x", numberOrZero(point.at(0))},
                         {"y", numberOrZero(point.at(1))},
                         {"z", numberOrZero(point.at(2))},
                         {"a", a.isNullish() ? Value::array() : a}}));
  }
  return out;
}

SceneInfo& SceneInfo::copyJSON(const Value& obj) {
  fieldTable().read(*this, obj);
  return *this;
}

Value SceneInfo::toJSON() const { return fieldTable().write(*this); }

std::shared_ptr<SceneInfo> SceneInfo::clone() const {
  auto s = std::make_shared<SceneInfo>();
  fieldTable().copy(*s, *this);
  return s;
}

}  // namespace tarvine
