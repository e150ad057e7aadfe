/*
 * Reads, writes, copies and resets a step's camera through one static table of six rows. A new
 * stored member needs a row there, or copyJSON, toJSON, copyFrom, clone and clear will all pass
 * over it. clone and clear are both built on copyFrom.
 */
#include "engine/player/StepCameraInfo.h"

#include "engine/model/RecordTable.h"

namespace tarvine {

using platform::Value;

const RecordTable& StepCameraInfo::fieldTable() {
  using C = StepCameraInfo;
  static const RecordTable table(  //
      "StepCameraInfo", {
                            RecordField::field("alias", &C::alias).key("a"),
                            RecordField::field("x", &C::x),
                            RecordField::field("y", &C::y),
                            RecordField::field("z", &C::z),
                            RecordField::field("focal", &C::focal).key("f"),
                            RecordField::field("speed", &C::speed).key("s"),
                        });
  return table;
}

const platform::ClassInfo& StepCameraInfo::staticClassInfo() {
  static const platform::ClassInfo info =
      fieldTable().classInfo("StepCameraInfo", &platform::Object::staticClassInfo());
  return info;
}

StepCameraInfo& StepCameraInfo::copyJSON(const Value& o) {
  fieldTable().read(*this, o);
  return *this;
}

StepCameraInfo& StepCameraInfo::copyFrom(const StepCameraInfo& other) {
  fieldTable().copy(*this, other);
  return *this;
}

Value StepCameraInfo::toJSON() const {
  return fieldTable().write(*this);
}

std::shared_ptr<StepCameraInfo> StepCameraInfo::clone() const {
  auto copy = std::make_shared<StepCameraInfo>();
  copy->copyFrom(*this);
  return copy;
}

// Copies from a default-constructed camera, so the member initialisers in the class stay the
// single source of the reset values: a focal of 55 goes back to 40. The object itself stays, so
// existing pointers to it remain valid.
void StepCameraInfo::clear() {
  static const StepCameraInfo defaults;
  copyFrom(defaults);
}

}  // namespace tarvine
