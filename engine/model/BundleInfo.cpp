#include "engine/model/BundleInfo.h"

#include "engine/model/NullReferenceError.h"
#include "engine/model/RecordTable.h"

namespace tarvine {

using platform::Value;

const RecordTable& BundleInfo::fieldTable() {
  using B = BundleInfo;
  static const RecordTable table(
      "BundleInfo",
      {
          RecordField::field("id", &B::id),
          RecordField::field("templateId", &B::templateId),
          RecordField::field("name", &B::name),
          // A missing or 0 gravity reads as 0, not as the default 5.
          RecordField::field("gravity", &B::gravity).truthy(0),
          // "init" is required; each of its values only when of the right kind.
          RecordField::field("initZoom", &B::initZoom).in("init").key("zoom").exact(0),
          RecordField::field("initFacing", &B::initFacing).in("init").key("facing").exact(0),
          RecordField::field("initAnim", &B::initAnim).in("init").key("anim").exact(),
          // Written as the record's own arrays; a clone gets arrays of its own
          // holding the same elements.
          RecordField::field("holds", &B::holds).append().elements(),
          RecordField::field("layer", &B::layer).append().elements(),
          RecordField::field("pixels", &B::pixels).replace().elements(),
          RecordField::records("partRatios", &B::partRatios, &PartRatio::copyJSON, &PartRatio::clone)
              .replace(),
      });
  return table;
}

const platform::ClassInfo& BundleInfo::staticClassInfo() {
  static const platform::ClassInfo info =
      fieldTable().classInfo("BundleInfo", &platform::Object::staticClassInfo());
  return info;
}

BundleInfo::BundleInfo() : holds(Value::array()), layer(Value::array()), pixels(Value::array({600})) {}

Value BundleInfo::getLayerByFacing(int32_t facing) const {
  for (size_t i = 0; i < layer.length(); ++i) {
    Value e = layer.at(i);
    if (e.isNullish()) throw NullReferenceError("layer entry");
    if (e.get("facing").looseEquals(Value(facing))) return e.get("order");
  }
  return Value(nullptr);
}

Value BundleInfo::facings() const {
  Value out = Value::array();
  for (size_t i = 0; i < layer.length(); ++i) {
    Value e = layer.at(i);
    if (e.isNullish()) throw NullReferenceError("layer entry");
    out.push(e.get("facing"));
  }
  return out;
}

BundleInfo& BundleInfo::copyJSON(const Value& obj) {
  fieldTable().read(*this, obj);
  return *this;
}

Value BundleInfo::toJSON() const { return fieldTable().write(*this); }

// The clone also carries the initial action and the pixel list; the parts are
// rebuilt from the atlases and stay empty.
std::shared_ptr<BundleInfo> BundleInfo::clone() const {
  auto b = std::make_shared<BundleInfo>();
  fieldTable().copy(*b, *this);
  return b;
}

PartRatioRef BundleInfo::getPartRatioByAlias(const std::string& alias) const {
  for (const auto& r : partRatios)
    if (r->alias == alias) return r;
  return nullptr;
}

}  // namespace tarvine
