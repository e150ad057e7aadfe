#include "engine/model/AnimFacingInfo.h"

namespace tarvine {

using platform::Value;

const platform::ClassInfo& AnimFacingInfo::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<AnimFacingInfo>("AnimFacingInfo", &platform::Object::staticClassInfo())
          .field("facing", &AnimFacingInfo::facing)
          .build();
  return info;
}

AnimFacingInfo& AnimFacingInfo::copyJOSN(const Value& obj) {
  JsonField::require(obj, "action facing");
  facing = obj.get("A13").toInt32();
  JsonField::appendRecords(obj.get("A16"), frames, &AnimFrameInfo::copyJOSN);
  JsonField::appendRecords(obj.get("A14"), parts, &AnimPartInfo::copyJOSN);
  return *this;
}

Value AnimFacingInfo::toJSON() const {
  return Value::map({{"A13", facing},
                     {"A16", JsonField::writeRecords(frames, "key frame")},
                     {"A14", JsonField::writeRecords(parts, "part track")}});
}

std::shared_ptr<AnimFacingInfo> AnimFacingInfo::clone() const {
  auto c = std::make_shared<AnimFacingInfo>();
  c->facing = facing;
  for (const auto& f : frames) c->frames.push_back(f ? f->clone() : nullptr);
  for (const auto& p : parts) c->parts.push_back(p ? p->clone() : nullptr);
  return c;
}

}  // namespace tarvine
