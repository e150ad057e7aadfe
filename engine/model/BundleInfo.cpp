#include "engine/model/BundleInfo.h"

#include "engine/model/NullReferenceError.h"

namespace tarvine {

using platform::Value;

const platform::ClassInfo& BundleInfo::staticClassInfo() {
  static const auto info = platform::ClassBuilder<BundleInfo>("BundleInfo", &platform::Object::staticClassInfo())
                               .field("gravity", &BundleInfo::gravity)
                               .field("initZoom", &BundleInfo::initZoom)
                               .field("initFacing", &BundleInfo::initFacing)
                               .field("holds", &BundleInfo::holds)
                               .field("layer", &BundleInfo::layer)
                               .field("pixels", &BundleInfo::pixels)
                               .build();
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
  JsonField::require(obj, "bundle");
  id = JsonField::text(obj.get("id"));
  templateId = JsonField::text(obj.get("templateId"));
  name = JsonField::text(obj.get("name"));
  Value g = obj.get("gravity");
  gravity = g.truthy() ? g.toInt32() : 0;
  Value init = obj.get("init");
  if (init.isNullish()) throw NullReferenceError("\"init\"");
  Value zoom = init.get("zoom");
  initZoom = zoom.isNumber() ? zoom.toNumber() : 0;
  Value facing = init.get("facing");
  initFacing = JsonField::isIntegral(facing) ? facing.toInt32() : 0;
  initAnim = JsonField::stringOnly(init.get("anim"));
  if (Value v = obj.get("holds"); v.isArray()) JsonField::appendAll(holds, v);
  if (Value v = obj.get("layer"); v.isArray()) JsonField::appendAll(layer, v);
  if (Value v = obj.get("pixels"); v.isArray()) {
    pixels.list()->clear();
    JsonField::appendAll(pixels, v);
  }
  if (Value v = obj.get("partRatios"); v.isArray()) {
    partRatios.clear();
    JsonField::appendRecords(v, partRatios, &PartRatio::copyJSON);
  }
  return *this;
}

Value BundleInfo::toJSON() const {
  return Value::map({{"id", JsonField::toValue(id)},
                     {"templateId", JsonField::toValue(templateId)},
                     {"name", JsonField::toValue(name)},
                     {"gravity", gravity},
                     {"init", Value::map({{"zoom", initZoom},
                                          {"facing", initFacing},
                                          {"anim", JsonField::toValue(initAnim)}})},
                     {"holds", holds},
                     {"layer", layer},
                     {"pixels", pixels},
                     {"partRatios", JsonField::writeRecords(partRatios, "part ratio")}});
}

// The clone also carries the initial action and the pixel list, which a plain
// field-by-field copy of the stored keys would otherwise lose; the parts are
// rebuilt from the atlases and stay empty.
std::shared_ptr<BundleInfo> BundleInfo::clone() const {
  auto b = std::make_shared<BundleInfo>();
  b->id = id;
  b->templateId = templateId;
  b->name = name;
  b->gravity = gravity;
  b->initFacing = initFacing;
  b->initZoom = initZoom;
  b->initAnim = initAnim;
  JsonField::appendAll(b->holds, holds);
  JsonField::appendAll(b->layer, layer);
  b->pixels.list()->clear();
  JsonField::appendAll(b->pixels, pixels);
  for (const auto& r : partRatios) b->partRatios.push_back(r->clone());
  return b;
}

PartRatioRef BundleInfo::getPartRatioByAlias(const std::string& alias) const {
  for (const auto& r : partRatios)
    if (r->alias == alias) return r;
  return nullptr;
}

}  // namespace tarvine
