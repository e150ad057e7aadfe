#include "engine/model/AnimFrameInfo.h"

#include <cmath>

#include "engine/foundation/MathUtil.h"

namespace tarvine {

using platform::Value;

namespace {

using Frame = AnimFrameInfo;

template <class B>
B& textField(B& b, const std::string& key, Text Frame::*member) {
  return b.custom(
      key, [member](const Frame& f) { return JsonField::toValue(f.*member); },
      [member](Frame& f, const Value& v) { f.*member = JsonField::text(v); });
}

// A null tween type or transition falls back to its default.
template <class B>
B& nameField(B& b, const std::string& key, std::string Frame::*member, const char* fallback) {
  return b.custom(
      key, [member](const Frame& f) { return Value(f.*member); },
      [member, fallback](Frame& f, const Value& v) { f.*member = v.isNullish() ? fallback : v.toString(); });
}

platform::ClassInfo buildInfo() {
  platform::ClassBuilder<Frame> b("AnimFrameInfo", &platform::Object::staticClassInfo());
  b.field("x", &Frame::x).field("y", &Frame::y).field("z", &Frame::z).field("facing", &Frame::facing);
  textField(b, "cell", &Frame::cell);
  b.field("duration", &Frame::duration);
  nameField(b, "tweenType", &Frame::tweenType, Frame::TWEEN_TYPE_MOTION);
  b.field("sx", &Frame::sx).field("sy", &Frame::sy).field("sxa", &Frame::sxa).field("sya", &Frame::sya);
  b.field("rotate", &Frame::rotate);
  textField(b, "slot", &Frame::slot);
  b.field("centerx", &Frame::centerx).field("centery", &Frame::centery);
  b.field("chamferX", &Frame::chamferX).field("chamferY", &Frame::chamferY);
  b.field("ox", &Frame::ox).field("oy", &Frame::oy).field("oz", &Frame::oz).field("oo", &Frame::oo);
  textField(b, "front", &Frame::front);
  b.field("ax", &Frame::ax).field("ay", &Frame::ay).field("bx", &Frame::bx).field("by", &Frame::by);
  b.field("cx", &Frame::cx).field("cy", &Frame::cy).field("dx", &Frame::dx).field("dy", &Frame::dy);
  textField(b, "sound", &Frame::sound);
  textField(b, "peg", &Frame::peg);
  b.field("alpha", &Frame::alpha);
  nameField(b, "transition", &Frame::transition, "linear");
  textField(b, "mask", &Frame::mask);
  textField(b, "effects", &Frame::effects);
  b.custom("visible", [](const Frame& f) { return Value(f.visible); },
           [](Frame& f, const Value& v) { f.visible = v.truthy(); });
  return b.build();
}

// The numeric fields that interpolate linearly, in the order they are computed.
constexpr double Frame::*kLinear[] = {&Frame::x,  &Frame::y,  &Frame::z,   &Frame::ax,  &Frame::ay,
                                      &Frame::bx, &Frame::by, &Frame::cx,  &Frame::cy,  &Frame::dx,
                                      &Frame::dy, &Frame::sx, &Frame::sy,  &Frame::sxa, &Frame::sya,
                                      &Frame::ox, &Frame::oy, &Frame::oz,  &Frame::oo,  &Frame::alpha};

// Short keys of the numeric fields, with their reader fallback and the value
// the writer leaves out.
struct NumberKey {
  const char* key;
  double Frame::*member;
  double fallback;
};
constexpr NumberKey kNumbers[] = {
    {"A17", &Frame::x, Frame::NOT_SET},        {"A18", &Frame::y, Frame::NOT_SET},
    {"A19", &Frame::z, Frame::NOT_SET},        {"A13", &Frame::facing, Frame::NOT_SET},
    {"A34", &Frame::sx, 1},                    {"A35", &Frame::sy, 1},
    {"A36", &Frame::sxa, 0},                   {"A37", &Frame::sya, 0},
    {"A24", &Frame::rotate, 0},                {"A38", &Frame::centerx, Frame::NOT_SET},
    {"A39", &Frame::centery, Frame::NOT_SET},  {"A40", &Frame::chamferX, 0},
    {"A41", &Frame::chamferY, 0},              {"A42", &Frame::ox, 0},
    {"A43", &Frame::oy, 0},                    {"A44", &Frame::oz, 0},
    {"A45", &Frame::oo, 0},                    {"A26", &Frame::ax, 0},
    {"A27", &Frame::ay, 0},                    {"A28", &Frame::bx, 0},
    {"A29", &Frame::by, 0},                    {"A30", &Frame::cx, 0},
    {"A31", &Frame::cy, 0},                    {"A32", &Frame::dx, 0},
    {"A33", &Frame::dy, 0},                    {"A49", &Frame::alpha, 1},
};

struct TextKey {
  const char* key;
  Text Frame::*member;
};
constexpr TextKey kTexts[] = {{"A21", &Frame::cell},  {"A25", &Frame::slot}, {"A46", &Frame::front},
                              {"A47", &Frame::sound}, {"A48", &Frame::peg},  {"A51", &Frame::mask},
                              {"A52", &Frame::effects}};

double wrapAngle(double p, double n, double ratio) {
  double alt = n >= 0 ? n + 360 : n - 360;
  double target = std::fabs(alt - p) < std::fabs(n - p) ? alt : n;
  return MathUtil::floor(std::fmod(p + (target - p) * ratio, 360.0), 10000);
}

}  // namespace

const platform::ClassInfo& AnimFrameInfo::staticClassInfo() {
  static const platform::ClassInfo info = buildInfo();
  return info;
}

AnimFrameInfo& AnimFrameInfo::reset() {
  AnimFrameInfo fresh;
  return copyFrom(fresh);
}

AnimFrameInfo& AnimFrameInfo::copyAnim(const Value& obj) {
  if (!obj.isMap()) return *this;
  for (const auto& [key, value] : obj.members()->entries()) {
    const platform::Property* p = staticClassInfo().findProperty(key);
    if (p && p->set) p->set(*this, value);
  }
  return *this;
}

AnimFrameInfo& AnimFrameInfo::merge(const AnimFrameInfo& o) {
  for (double Frame::*m : {&Frame::x, &Frame::y, &Frame::z, &Frame::facing, &Frame::centerx, &Frame::centery})
    if (o.*m != NOT_SET) this->*m = o.*m;
  for (double Frame::*m : {&Frame::rotate, &Frame::ax, &Frame::ay, &Frame::bx, &Frame::by, &Frame::cx, &Frame::cy,
                           &Frame::dx, &Frame::dy, &Frame::sxa, &Frame::sya, &Frame::chamferX, &Frame::chamferY,
                           &Frame::ox, &Frame::oy, &Frame::oz, &Frame::oo})
    if (o.*m != 0) this->*m = o.*m;
  for (double Frame::*m : {&Frame::sx, &Frame::sy, &Frame::alpha})
    if (o.*m != 1) this->*m = o.*m;
  for (Text Frame::*m : {&Frame::cell, &Frame::slot, &Frame::front, &Frame::sound, &Frame::mask, &Frame::effects})
    if (o.*m) this->*m = o.*m;
  if (o.peg && !o.peg->empty()) peg = o.peg;
  if (o.tweenType != TWEEN_TYPE_MOTION) tweenType = o.tweenType;
  if (o.transition != "linear") transition = o.transition;
  if (!o.visible) visible = false;
  return *this;
}

AnimFrameInfo& AnimFrameInfo::copyJOSN(const Value& obj) {
  JsonField::require(obj, "key frame");
  for (const auto& k : kNumbers) this->*k.member = JsonField::truthyOr(obj.get(k.key), k.fallback);
  for (const auto& k : kTexts) this->*k.member = JsonField::text(obj.get(k.key));
  duration = JsonField::truthyOr(obj.get("A22"), 1);
  Value tween = obj.get("A23");
  tweenType = tween.truthy() ? tween.toString() : TWEEN_TYPE_MOTION;
  Value trans = obj.get("A50");
  transition = trans.truthy() ? trans.toString() : "linear";
  Value vis = obj.get("A54");
  visible = vis.isNullish() ? true : vis.truthy();
  return *this;
}

Value AnimFrameInfo::toJSON() const {
  Value o = Value::map();
  for (const auto& k : kNumbers)
    if (this->*k.member != k.fallback) o.set(k.key, this->*k.member);
  for (const auto& k : kTexts) {
    const Text& t = this->*k.member;
    if (t && !(k.member == &Frame::peg && t->empty())) o.set(k.key, *t);
  }
  o.set("A22", duration);
  o.set("A23", tweenType);
  if (transition != "linear") o.set("A50", transition);
  if (!visible) o.set("A54", false);
  return o;
}

AnimFrameInfo& AnimFrameInfo::reverse() {
  rotate = -rotate;
  chamferX = -chamferX;
  chamferY = -chamferY;
  ox = -ox;
  if (facing != NOT_SET) facing = 360 - facing;
  return *this;
}

AnimFrameInfo& AnimFrameInfo::resetTween(const AnimFrameInfo& prevIn, const AnimFrameInfo& next, double ratio) {
  // prev is read after this frame has taken next's values, so keep a copy in
  // case the caller passes this frame as prev.
  const AnimFrameInfo prev(prevIn);
  copyFrom(next);
  duration = 1;

  double pRotate = prev.rotate, pChamferX = prev.chamferX, pChamferY = prev.chamferY;
  double nRotate = next.rotate, nChamferX = next.chamferX, nChamferY = next.chamferY;
  if (pRotate != 0 && nRotate == 0 && (nChamferX != 0 || nChamferY != 0)) {
    pChamferX = pChamferY = pRotate;
    pRotate = 0;
  } else if (nRotate != 0 && pRotate == 0 && (pChamferX != 0 || pChamferY != 0)) {
    nChamferX = nChamferY = nRotate;
    nRotate = 0;
  }

  for (double Frame::*m : kLinear) this->*m = MathUtil::floor(prev.*m + (next.*m - prev.*m) * ratio, 1000);

  rotate = wrapAngle(pRotate, nRotate, ratio);
  chamferX = wrapAngle(pChamferX, nChamferX, ratio);
  chamferY = wrapAngle(pChamferY, nChamferY, ratio);
  return *this;
}

std::shared_ptr<AnimFrameInfo> AnimFrameInfo::clone() const { return std::make_shared<AnimFrameInfo>(*this); }

AnimFrameInfo& AnimFrameInfo::copyFrom(const AnimFrameInfo& other) {
  if (&other != this) *this = other;
  return *this;
}

std::string AnimFrameInfo::toString() const {
  static const char* const kOrder[] = {"facing", "cell",   "tweenType", "rotate",   "slot",       "ax",     "ay",
                                       "bx",     "by",     "cx",        "cy",       "dx",         "dy",     "sx",
                                       "sy",     "sxa",    "sya",       "sound",    "centerx",    "centery", "chamferX",
                                       "chamferY", "ox",   "oy",        "oz",       "oo",         "x",      "y",
                                       "z",      "front",  "peg",       "alpha",    "transition", "mask",   "effects",
                                       "visible"};
  std::string out;
  for (const char* name : kOrder) {
    if (!out.empty()) out += ", ";
    out += name;
    out += " = ";
    out += getProperty(name).toString();
  }
  return out;
}

}  // namespace tarvine
