/*
 * Stores, merges, mirrors and interpolates animation key frames. One table says for each field
 * which short key it has, which value counts as empty, and whether it takes part in merging,
 * tweening and the text form, so most operations simply walk the table. Angles are the exception:
 * resetTween blends rotate and the two chamfers itself, because they wrap at 360. copyAnim goes by
 * property names and not by the short keys.
 */
#include "engine/model/AnimFrameInfo.h"

#include <cmath>

#include "engine/foundation/MathUtil.h"
#include "engine/model/RecordTable.h"

namespace tarvine {

using platform::Value;

namespace {

using F = AnimFrameInfo;
constexpr double kNotSet = F::NOT_SET;

// A number under a short key: read truthy-else-empty, left out of the stored
// form and not taken by merge while it holds its empty value.
RecordField number(const char* name, double F::*m, const char* key, double empty, int shownAt) {
  return RecordField::field(name, m).key(key).truthy(empty).omitEmpty().merged().shown(shownAt);
}

// A text under a short key: null when missing, left out and not merged while null.
RecordField text(const char* name, Text F::*m, const char* key, int shownAt) {
  return RecordField::field(name, m).key(key).omitEmpty().merged().shown(shownAt);
}

// Goes from p towards n, or towards n moved one turn further from zero if that is nearer to p.
// From 350 to 10 at ratio 0.5, the candidate 370 is only 20 away, so the sum is 360 and fmod
// brings it to 0. Without the second candidate the angle would swing back through 180.
double wrapAngle(double p, double n, double ratio) {
  double alt = n >= 0 ? n + 360 : n - 360;
  double target = std::fabs(alt - p) < std::fabs(n - p) ? alt : n;
  return MathUtil::floor(std::fmod(p + (target - p) * ratio, 360.0), 10000);
}

}  // namespace

// Rows in the order of the stored keys; shown() gives the order of toString.
const RecordTable& AnimFrameInfo::fieldTable() {
  // lerp() marks the fields that resetTween blends in a straight line. rotate and the chamfers go
  // without it because wrapAngle handles them; facing, centerx and centery also lack it and simply
  // take the next key's value.
  static const RecordTable table(
      // clang-format off
      "AnimFrameInfo",
      {
          //     name        member        key    empty    shown
          number("x",        &F::x,        "A17", kNotSet, 26).lerp(),
          number("y",        &F::y,        "A18", kNotSet, 27).lerp(),
          number("z",        &F::z,        "A19", kNotSet, 28).lerp(),
          number("facing",   &F::facing,   "A13", kNotSet, 0),
          number("sx",       &F::sx,       "A34", 1,       13).lerp(),
          number("sy",       &F::sy,       "A35", 1,       14).lerp(),
          number("sxa",      &F::sxa,      "A36", 0,       15).lerp(),
          number("sya",      &F::sya,      "A37", 0,       16).lerp(),
          number("rotate",   &F::rotate,   "A24", 0,       3),
          number("centerx",  &F::centerx,  "A38", kNotSet, 18),
          number("centery",  &F::centery,  "A39", kNotSet, 19),
          number("chamferX", &F::chamferX, "A40", 0,       20),
          number("chamferY", &F::chamferY, "A41", 0,       21),
          number("ox",       &F::ox,       "A42", 0,       22).lerp(),
          number("oy",       &F::oy,       "A43", 0,       23).lerp(),
          number("oz",       &F::oz,       "A44", 0,       24).lerp(),
          number("oo",       &F::oo,       "A45", 0,       25).lerp(),
          number("ax",       &F::ax,       "A26", 0,       5).lerp(),
          number("ay",       &F::ay,       "A27", 0,       6).lerp(),
          number("bx",       &F::bx,       "A28", 0,       7).lerp(),
          number("by",       &F::by,       "A29", 0,       8).lerp(),
          number("cx",       &F::cx,       "A30", 0,       9).lerp(),
          number("cy",       &F::cy,       "A31", 0,       10).lerp(),
          number("dx",       &F::dx,       "A32", 0,       11).lerp(),
          number("dy",       &F::dy,       "A33", 0,       12).lerp(),
          number("alpha",    &F::alpha,    "A49", 1,       31).lerp(),
          text("cell",       &F::cell,     "A21",          1),
          text("slot",       &F::slot,     "A25",          4),
          text("front",      &F::front,    "A46",          29),
          text("sound",      &F::sound,    "A47",          17),
          text("peg",        &F::peg,      "A48",          30).emptyTextIsEmpty(),
          text("mask",       &F::mask,     "A51",          33),
          text("effects",    &F::effects,  "A52",          34),
          // The key's length in frames: always written, never merged, not shown.
          RecordField::field("duration", &F::duration).key("A22").truthy(1),
          RecordField::field("tweenType", &F::tweenType, TWEEN_TYPE_MOTION).key("A23").truthy()
              .merged().shown(2),
          RecordField::field("transition", &F::transition, "linear").key("A50").truthy().omitEmpty()
              .merged().shown(32),
          // Only a hidden frame is stored, and merging only ever hides.
          RecordField::field("visible", &F::visible).key("A54").missingTrue().emptyWhen(true).omitEmpty()
              .merged().shown(35),
      // clang-format on
      });
  return table;
}

// Made from the same table, which is why copyAnim can find the fields by name.
const platform::ClassInfo& AnimFrameInfo::staticClassInfo() {
  static const platform::ClassInfo info =
      fieldTable().classInfo("AnimFrameInfo", &platform::Object::staticClassInfo());
  return info;
}

AnimFrameInfo& AnimFrameInfo::reset() {
  AnimFrameInfo fresh;
  return copyFrom(fresh);
}

// Anything but a map leaves the frame unchanged. Unknown names and properties without a setter are
// skipped, and fields that obj doesn't mention keep their values.
AnimFrameInfo& AnimFrameInfo::copyAnim(const Value& obj) {
  if (!obj.isMap()) return *this;
  for (const auto& [key, value] : obj.members()->entries()) {
    const platform::Property* p = staticClassInfo().findProperty(key);
    if (p && p->set) p->set(*this, value);
  }
  return *this;
}

// Fields that are empty in other leave this frame's values alone, so a rotate of 0 there can't
// undo a rotation here.
AnimFrameInfo& AnimFrameInfo::merge(const AnimFrameInfo& other) {
  fieldTable().merge(*this, other);
  return *this;
}

AnimFrameInfo& AnimFrameInfo::copyJOSN(const Value& obj) {
  fieldTable().read(*this, obj);
  return *this;
}

Value AnimFrameInfo::toJSON() const { return fieldTable().write(*this); }

AnimFrameInfo& AnimFrameInfo::reverse() {
  rotate = -rotate;
  chamferX = -chamferX;
  chamferY = -chamferY;
  ox = -ox;
  // An unset facing must stay the marker, since 360 minus it would look like a real angle. A
  // facing of 45 becomes 315.
  if (facing != NOT_SET) facing = 360 - facing;
  return *this;
}

// Makes this frame the in-between at ratio, where 0 stands for prev and 1 for next. Fields that
// are not blended come from next.
AnimFrameInfo& AnimFrameInfo::resetTween(const AnimFrameInfo& prevIn, const AnimFrameInfo& next, double ratio) {
  // prev is read after this frame has taken next's values, so keep a copy in
  // case the caller passes this frame as prev.
  const AnimFrameInfo prev(prevIn);
  copyFrom(next);
  // An in-between lasts a single frame, whatever length next had.
  duration = 1;

  double pRotate = prev.rotate, pChamferX = prev.chamferX, pChamferY = prev.chamferY;
  // Read before the angles are overwritten below, so the result also holds when next is this
  // frame.
  double nRotate = next.rotate, nChamferX = next.chamferX, nChamferY = next.chamferY;
  // If one key turns by rotate and the other by chamfers, the rotation is rewritten as equal
  // chamfers on both axes, so that both ends use the same fields. With prev at rotate 30 and next
  // at chamferX 40, the halfway frame has chamferX 35, chamferY 15 and rotate 0.
  if (pRotate != 0 && nRotate == 0 && (nChamferX != 0 || nChamferY != 0)) {
    pChamferX = pChamferY = pRotate;
    pRotate = 0;
  } else if (nRotate != 0 && pRotate == 0 && (pChamferX != 0 || pChamferY != 0)) {
    nChamferX = nChamferY = nRotate;
    nRotate = 0;
  }

  // Each step reads and writes one field only, so the order of the fields doesn't matter.
  for (double platform::Object::*m : fieldTable().lerped())
    this->*m = MathUtil::floor(prev.*m + (next.*m - prev.*m) * ratio, 1000);

  rotate = wrapAngle(pRotate, nRotate, ratio);
  chamferX = wrapAngle(pChamferX, nChamferX, ratio);
  chamferY = wrapAngle(pChamferY, nChamferY, ratio);
  return *this;
}

std::shared_ptr<AnimFrameInfo> AnimFrameInfo::clone() const { return std::make_shared<AnimFrameInfo>(*this); }

// Assigns the whole object and not just the table's rows, which reset() and resetTween() build on.
AnimFrameInfo& AnimFrameInfo::copyFrom(const AnimFrameInfo& other) {
  if (&other != this) *this = other;
  return *this;
}

std::string AnimFrameInfo::toString() const { return fieldTable().describe(*this); }

}  // namespace tarvine
