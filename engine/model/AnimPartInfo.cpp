#include "engine/model/AnimPartInfo.h"

namespace tarvine {

using platform::Value;

const platform::ClassInfo& AnimPartInfo::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<AnimPartInfo>("AnimPartInfo", &platform::Object::staticClassInfo()).build();
  return info;
}

AnimPartInfo& AnimPartInfo::copyJOSN(const Value& obj) {
  JsonField::require(obj, "part track");
  alias = JsonField::text(obj.get("A15"));
  JsonField::appendRecords(obj.get("A16"), frames, &AnimFrameInfo::copyJOSN);
  return *this;
}

Value AnimPartInfo::toJSON() const {
  return Value::map({{"A15", JsonField::toValue(alias)}, {"A16", JsonField::writeRecords(frames, "key frame")}});
}

std::shared_ptr<AnimPartInfo> AnimPartInfo::clone() const {
  auto p = std::make_shared<AnimPartInfo>();
  p->alias = alias;
  for (const auto& f : frames) p->frames.push_back(f ? f->clone() : nullptr);
  return p;
}

}  // namespace tarvine
