#include "engine/model/AnimInfo.h"

namespace tarvine {

using platform::Value;

const platform::ClassInfo& AnimInfo::staticClassInfo() {
  static const auto info = platform::ClassBuilder<AnimInfo>("AnimInfo", &platform::Object::staticClassInfo())
                               .field("makever", &AnimInfo::makever)
                               .field("speed", &AnimInfo::speed)
                               .field("looped", &AnimInfo::looped)
                               .field("finality", &AnimInfo::finality)
                               .field("movable", &AnimInfo::movable)
                               .field("range", &AnimInfo::range)
                               .field("duration", &AnimInfo::duration)
                               .field("frameRate", &AnimInfo::frameRate)
                               .custom("isMovable", [](const AnimInfo& a) { return Value(a.isMovable()); })
                               .build();
  return info;
}

AnimInfo::AnimInfo() : embeds(Value::array()) {}

Value AnimInfo::getEmbedsList() const {
  Value out = Value::array();
  if (!embeds.truthy()) return out;
  for (size_t i = 0; i < embeds.length(); ++i) {
    Value e = embeds.at(i);
    if (!e.isMap()) continue;
    for (const auto& [type, list] : e.members()->entries()) {
      if (!list.isArray()) continue;
      for (size_t j = 0; j < list.length(); ++j) {
        Value item = list.at(j);
        if (item.isMap() && item.length() > 0) out.push(item.members()->entries().front().first);
      }
    }
  }
  return out;
}

const std::vector<AnimFrameInfoRef>* AnimInfo::getFrames(int32_t facing) const {
  int32_t f = foldFacing(facing);
  for (const auto& rec : facings)
    if (rec && rec->facing == f) return &rec->frames;
  return nullptr;
}

std::vector<AnimPartInfoRef> AnimInfo::loadAnimPartInfoByFacing(int32_t facing) const {
  int32_t f = foldFacing(facing);
  std::vector<AnimPartInfoRef> out;
  for (const auto& rec : facings)
    if (rec && rec->facing == f) out.insert(out.end(), rec->parts.begin(), rec->parts.end());
  return out;
}

AnimPartInfoRef AnimInfo::getAnimPartInfo(int32_t facing, const std::string& alias) const {
  int32_t f = foldFacing(facing);
  for (const auto& rec : facings) {
    if (!rec || rec->facing != f) continue;
    for (const auto& p : rec->parts)
      if (p && p->alias == alias) return p;
  }
  return nullptr;
}

bool AnimInfo::isMovable() const { return movable && looped && range > 0 && duration > 0; }

Value AnimInfo::toJSON() const {
  return Value::map({{"A0", JsonField::toValue(id)},
                     {"A1", makever},
                     {"A2", JsonField::toValue(label)},
                     {"A3", speed},
                     {"A4", looped},
                     {"A5", finality},
                     {"A6", movable},
                     {"A7", range},
                     {"A8", duration},
                     {"A9", JsonField::toValue(next)},
                     {"A10", embeds},
                     {"A11", JsonField::writeRecords(facings, "action facing")},
                     {"A12", frameRate},
                     {"A53", JsonField::writeRecords(holds, "hold")},
                     {"A55", JsonField::toValue(templateId)},
                     {"A56", JsonField::toValue(bundleId)}});
}

AnimInfo& AnimInfo::copyJSON(const Value& obj) {
  JsonField::require(obj, "action");
  id = JsonField::text(obj.get("A0"));
  Value v = obj.get("A1");
  makever = v.truthy() ? v.toUint32() : 0;
  label = JsonField::text(obj.get("A2"));
  v = obj.get("A3");
  speed = JsonField::isIntegral(v) && v.toNumber() >= 0 ? v.toUint32() : 0;
  v = obj.get("A4");
  looped = v.isBool() && v.truthy();
  v = obj.get("A5");
  finality = v.isNullish() || (v.isBool() && v.truthy());
  v = obj.get("A6");
  movable = v.isBool() && v.truthy();
  range = JsonField::truthyOr(obj.get("A7"), 0);
  duration = JsonField::truthyOr(obj.get("A8"), 0);
  next = JsonField::stringOnly(obj.get("A9"));
  if (embeds.isArray())
    embeds.list()->clear();
  else
    embeds = Value::array();
  v = obj.get("A10");
  if (v.truthy()) {
    if (v.isArray()) {
      JsonField::appendAll(embeds, v);
    } else {
      embeds.push(v);
    }
  }
  JsonField::appendRecords(obj.get("A11"), facings, &AnimFacingInfo::copyJOSN);
  frameRate = JsonField::truthyOr(obj.get("A12"), 60);
  JsonField::appendRecords(obj.get("A53"), holds, &AnimHoldInfo::copyJOSN);
  templateId = JsonField::text(obj.get("A55"));
  bundleId = JsonField::text(obj.get("A56"));
  return *this;
}

std::shared_ptr<AnimInfo> AnimInfo::clone() const {
  auto a = std::make_shared<AnimInfo>();
  a->id = id;
  a->templateId = templateId;
  a->bundleId = bundleId;
  a->makever = makever;
  a->label = label;
  a->speed = speed;
  a->looped = looped;
  a->finality = finality;
  a->next = next;
  a->movable = movable;
  a->range = range;
  a->duration = duration;
  JsonField::appendAll(a->embeds, embeds);
  a->frameRate = frameRate;
  for (const auto& f : facings) a->facings.push_back(f ? f->clone() : nullptr);
  for (const auto& h : holds) a->holds.push_back(h ? h->clone() : nullptr);
  return a;
}

}  // namespace tarvine
