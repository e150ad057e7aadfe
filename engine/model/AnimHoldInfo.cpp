/*
 * Moves a hold's stored fields between holds and plain objects through one static field table, so
 * reading, writing, copying and comparing all follow the same rows. The short-key pair copyJOSN
 * and toJSON and the plain-key pair copyObject and toObject differ only in the key set they ask
 * for. The target link has no row, so the table never sees it and copyFrom carries it by hand.
 */
#include "engine/model/AnimHoldInfo.h"

#include "engine/model/RecordTable.h"

namespace tarvine {

using platform::Value;

namespace {

using H = AnimHoldInfo;

// A number read truthy-else-fallback in both forms.
RecordField number(const char* name, double H::*m, const char* key, double fallback) {
  // A stored 0 counts as absent: an "A9" of 0 gives an sx of 1, and an "A3" of 0 gives a facing of
  // NOT_SET.
  return RecordField::field(name, m).key(key).truthy(fallback);
}

}  // namespace

// Names are the plain keys, keys the short ones; every field is always written.
const RecordTable& AnimHoldInfo::fieldTable() {
  static const RecordTable table(
      // clang-format off
      "AnimHoldInfo",
      {
          RecordField::field("partAlias", &H::partAlias).key("A0"),
          RecordField::field("alias", &H::alias).key("A1"),
          RecordField::field("id", &H::id).key("A2"),
          number("facing",   &H::facing,   "A3",  AnimFrameInfo::NOT_SET),
          // A stored hold without a centre reads as not set, not as a new hold's 0.5.
          number("centerx",  &H::centerx,  "A5",  AnimFrameInfo::NOT_SET),
          number("centery",  &H::centery,  "A6",  AnimFrameInfo::NOT_SET),
          number("chamferX", &H::chamferX, "A7",  0),
          number("chamferY", &H::chamferY, "A8",  0),
          number("sx",       &H::sx,       "A9",  1),
          number("sy",       &H::sy,       "A10", 1),
          number("ox",       &H::ox,       "A11", 0),
          number("oy",       &H::oy,       "A12", 0),
      // clang-format on
      });
  return table;
}

const platform::ClassInfo& AnimHoldInfo::staticClassInfo() {
  static const platform::ClassInfo info =
      fieldTable().classInfo("AnimHoldInfo", &platform::Object::staticClassInfo());
  return info;
}

AnimHoldInfo& AnimHoldInfo::copyFrom(const AnimHoldInfo& other) {
  fieldTable().copy(*this, other);
  // Without this line the copy would keep its old target, as the table copies stored fields only.
  target = other.target;
  return *this;
}

AnimHoldInfo& AnimHoldInfo::copyFromByAnimFrameInfo(const AnimFrameInfo& f) {
  // The centre, both aliases, the id and the target keep their values. A facing of NOT_SET is
  // taken over as it is.
  facing = f.facing;
  sx = f.sx;
  sy = f.sy;
  chamferX = f.chamferX;
  chamferY = f.chamferY;
  ox = f.ox;
  oy = f.oy;
  return *this;
}

AnimHoldInfo& AnimHoldInfo::copyJOSN(const Value& obj) {
  fieldTable().read(*this, obj);
  return *this;
}

Value AnimHoldInfo::toJSON() const { return fieldTable().write(*this); }

AnimHoldInfo& AnimHoldInfo::copyObject(const Value& obj) {
  fieldTable().read(*this, obj, RecordTable::Keys::Names);
  return *this;
}

Value AnimHoldInfo::toObject() const { return fieldTable().write(*this, RecordTable::Keys::Names); }

std::shared_ptr<AnimHoldInfo> AnimHoldInfo::clone() const {
  auto h = std::make_shared<AnimHoldInfo>();
  fieldTable().copy(*h, *this);
  return h;
}

bool AnimHoldInfo::equals(const AnimHoldInfo& other) const { return fieldTable().equals(*this, other); }

}  // namespace tarvine
