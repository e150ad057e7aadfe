#include "engine/model/AnimFacingInfo.h"

#include "engine/model/NullReferenceError.h"

namespace tarvine {

using platform::Value;

const platform::ClassInfo& AnimFacingInfo::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<AnimFacingInfo>("AnimFacingInfo", &platform::Object::staticClassInfo())
          .field("facing", &AnimFacingInfo::facing)
          .build();
  return info;
}

void AnimFacingInfo::readFrames(const Value& list, std::vector<AnimFrameInfoRef>& into) {
  if (!list.isArray()) return;
  for (size_t i = 0; i < list.length(); ++i) {
    auto f = std::make_shared<AnimFrameInfo>();
    f->copyJOSN(list.at(i));
    into.push_back(f);
  }
}

Value AnimFacingInfo::writeFrames(const std::vector<AnimFrameInfoRef>& frames) {
  Value list = Value::array();
  for (const auto& f : frames) {
    if (!f) throw NullReferenceError("key frame");
    list.push(f->toJSON());
  }
  return list;
}

AnimFacingInfo& AnimFacingInfo::copyJOSN(const Value& obj) {
  JsonField::require(obj, "action facing");
  facing = obj.get("A13").toInt32();
  readFrames(obj.get("A16"), frames);
  if (Value list = obj.get("A14"); list.isArray()) {
    for (size_t i = 0; i < list.length(); ++i) {
      auto p = std::make_shared<AnimPartInfo>();
      p->copyJOSN(list.at(i));
      parts.push_back(p);
    }
  }
  return *this;
}

Value AnimFacingInfo::toJSON() const {
  Value list = Value::array();
  for (const auto& p : parts) {
    if (!p) throw NullReferenceError("part track");
    list.push(p->toJSON());
  }
  return Value::map({{"A13", facing}, {"A16", writeFrames(frames)}, {"A14", list}});
}

std::shared_ptr<AnimFacingInfo> AnimFacingInfo::clone() const {
  auto c = std::make_shared<AnimFacingInfo>();
  c->facing = facing;
  for (const auto& f : frames) c->frames.push_back(f ? f->clone() : nullptr);
  for (const auto& p : parts) c->parts.push_back(p ? p->clone() : nullptr);
  return c;
}

}  // namespace tarvine
