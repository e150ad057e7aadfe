#include "engine/model/SceneInfo.h"

#include "engine/model/NullReferenceError.h"

namespace tarvine {

using platform::Value;

const platform::ClassInfo& SceneInfo::staticClassInfo() {
  static const auto info = platform::ClassBuilder<SceneInfo>("SceneInfo", &platform::Object::staticClassInfo())
                               .field("color", &SceneInfo::color)
                               .field("paths", &SceneInfo::paths)
                               .field("bundles", &SceneInfo::bundles)
                               .field("camera", &SceneInfo::camera)
                               .field("stageWidth", &SceneInfo::stageWidth)
                               .field("stageHeight", &SceneInfo::stageHeight)
                               .field("imagePixel", &SceneInfo::imagePixel)
                               .build();
  return info;
}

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
  JsonField::require(obj, "scene template");
  id = JsonField::text(obj.get("id"));
  Value c = obj.get("color");
  if (c.truthy()) {
    color = JsonField::isIntegral(c) && c.toNumber() >= 0 && c.toNumber() <= 4294967295.0
                ? static_cast<uint32_t>(c.toNumber())
                : 0;
  } else {
    color = 0xFFFFFF;
  }
  if (Value v = obj.get("paths"); v.isArray()) JsonField::appendAll(paths, v);
  if (Value v = obj.get("bundles"); v.isArray()) JsonField::appendAll(bundles, v);
  Value cam = obj.get("camera");
  camera = cam.isUndefined() ? Value(nullptr) : cam;
  return *this;
}

Value SceneInfo::toJSON() const {
  return Value::map({{"id", JsonField::toValue(id)},
                     {"color", color},
                     {"paths", paths},
                     {"bundles", bundles},
                     {"camera", camera}});
}

std::shared_ptr<SceneInfo> SceneInfo::clone() const {
  auto s = std::make_shared<SceneInfo>();
  s->id = id;
  s->color = color;
  s->stageWidth = stageWidth;
  s->stageHeight = stageHeight;
  s->imagePixel = imagePixel;
  JsonField::appendAll(s->paths, paths);
  JsonField::appendAll(s->bundles, bundles);
  s->camera = camera;
  return s;
}

}  // namespace tarvine
