#include "engine/model/AnimHoldInfo.h"

namespace tarvine {

using platform::Value;

namespace {

using Hold = AnimHoldInfo;

struct TextKey {
  const char* shortKey;
  const char* plainKey;
  Text Hold::*member;
};
constexpr TextKey kTexts[] = {
    {"A0", "partAlias", &Hold::partAlias}, {"A1", "alias", &Hold::alias}, {"A2", "id", &Hold::id}};

struct NumberKey {
  const char* shortKey;
  const char* plainKey;
  double Hold::*member;
  double fallback;
};
constexpr NumberKey kNumbers[] = {
    {"A3", "facing", &Hold::facing, AnimFrameInfo::NOT_SET},
    {"A5", "centerx", &Hold::centerx, AnimFrameInfo::NOT_SET},
    {"A6", "centery", &Hold::centery, AnimFrameInfo::NOT_SET},
    {"A7", "chamferX", &Hold::chamferX, 0},
    {"A8", "chamferY", &Hold::chamferY, 0},
    {"A9", "sx", &Hold::sx, 1},
    {"A10", "sy", &Hold::sy, 1},
    {"A11", "ox", &Hold::ox, 0},
    {"A12", "oy", &Hold::oy, 0},
};

}  // namespace

const platform::ClassInfo& AnimHoldInfo::staticClassInfo() {
  static const auto info = platform::ClassBuilder<Hold>("AnimHoldInfo", &platform::Object::staticClassInfo())
                               .field("facing", &Hold::facing)
                               .field("centerx", &Hold::centerx)
                               .field("centery", &Hold::centery)
                               .field("ox", &Hold::ox)
                               .field("oy", &Hold::oy)
                               .field("chamferX", &Hold::chamferX)
                               .field("chamferY", &Hold::chamferY)
                               .field("sx", &Hold::sx)
                               .field("sy", &Hold::sy)
                               .build();
  return info;
}

AnimHoldInfo& AnimHoldInfo::copyFrom(const AnimHoldInfo& o) {
  for (const auto& k : kTexts) this->*k.member = o.*k.member;
  for (const auto& k : kNumbers) this->*k.member = o.*k.member;
  target = o.target;
  return *this;
}

AnimHoldInfo& AnimHoldInfo::copyFromByAnimFrameInfo(const AnimFrameInfo& f) {
  facing = f.facing;
  sx = f.sx;
  sy = f.sy;
  chamferX = f.chamferX;
  chamferY = f.chamferY;
  ox = f.ox;
  oy = f.oy;
  return *this;
}

AnimHoldInfo& AnimHoldInfo::read(const Value& obj, bool shortKeys) {
  JsonField::require(obj, "hold");
  for (const auto& k : kTexts) this->*k.member = JsonField::text(obj.get(shortKeys ? k.shortKey : k.plainKey));
  for (const auto& k : kNumbers)
    this->*k.member = JsonField::truthyOr(obj.get(shortKeys ? k.shortKey : k.plainKey), k.fallback);
  return *this;
}

Value AnimHoldInfo::write(bool shortKeys) const {
  Value o = Value::map();
  for (const auto& k : kTexts) o.set(shortKeys ? k.shortKey : k.plainKey, JsonField::toValue(this->*k.member));
  for (const auto& k : kNumbers) o.set(shortKeys ? k.shortKey : k.plainKey, this->*k.member);
  return o;
}

AnimHoldInfo& AnimHoldInfo::copyJOSN(const Value& obj) { return read(obj, true); }
Value AnimHoldInfo::toJSON() const { return write(true); }
AnimHoldInfo& AnimHoldInfo::copyObject(const Value& obj) { return read(obj, false); }
Value AnimHoldInfo::toObject() const { return write(false); }

std::shared_ptr<AnimHoldInfo> AnimHoldInfo::clone() const {
  auto h = std::make_shared<AnimHoldInfo>();
  h->copyFrom(*this);
  h->target.reset();
  return h;
}

bool AnimHoldInfo::equals(const AnimHoldInfo& o) const {
  for (const auto& k : kTexts)
    if (this->*k.member != o.*k.member) return false;
  for (const auto& k : kNumbers)
    if (!(this->*k.member == o.*k.member)) return false;
  return true;
}

}  // namespace tarvine
