/*
 * Loads, saves and clones the key-frame track of one part through a two-row field table, whose
 * frames row names AnimFrameInfo's own copyJOSN and clone.
 */
#include "engine/model/AnimPartInfo.h"

#include "engine/model/RecordTable.h"

namespace tarvine {

using platform::Value;

const RecordTable& AnimPartInfo::fieldTable() {
  using P = AnimPartInfo;
  static const RecordTable table(
      "AnimPartInfo",
      {
          RecordField::field("alias", &P::alias).key("A15"),
          RecordField::records("frames", &P::frames, &AnimFrameInfo::copyJOSN, &AnimFrameInfo::clone)
              .key("A16"),
      });
  return table;
}

const platform::ClassInfo& AnimPartInfo::staticClassInfo() {
  static const platform::ClassInfo info =
      fieldTable().classInfo("AnimPartInfo", &platform::Object::staticClassInfo());
  return info;
}

AnimPartInfo& AnimPartInfo::copyJOSN(const Value& obj) {
  // Since frames are appended, reading into a part that already has some keeps the old ones in
  // front; start from a new part to get just the stored track.
  fieldTable().read(*this, obj);
  return *this;
}

Value AnimPartInfo::toJSON() const { return fieldTable().write(*this); }

std::shared_ptr<AnimPartInfo> AnimPartInfo::clone() const {
  auto p = std::make_shared<AnimPartInfo>();
  fieldTable().copy(*p, *this);
  return p;
}

}  // namespace tarvine
