/*
 * Moves one character's data between memory, JSON and other records through a single static table
 * of rows. copyJSON, toJSON, copyFrom and clone hold no field logic of their own, so a member
 * without a row in fieldTable() is neither read, written nor copied. The two argument lists take a
 * longer path: their rows call the setters, and both setters end in assignArgs, which refills the
 * existing array.
 */
#include "engine/player/StepBundleInfo.h"

#include <stdexcept>

#include "engine/foundation/StringUtil.h"
#include "engine/model/RecordTable.h"

namespace tarvine {

using platform::Value;

// Replaces the contents of the array behind own rather than pointing own at another array, so a
// Value obtained earlier from the getter sees the new elements. With own holding [1, 2] and values
// [7], that same array ends as [7].
void StepBundleInfo::assignArgs(Value& own, const Value& values) {
  if (values.isNullish() || values.sameReference(own)) return;
  // The type check precedes both the list access and the first change, so a refused value leaves
  // the own list as it was.
  if (!values.isArray())
    throw std::invalid_argument("StepBundleInfo: an action argument list must be an array");
  // Copy first: values may share elements with the own array.
  platform::ValueList copies;
  copies.reserve(values.length());
  for (const auto& v : *values.list()) copies.push_back(StringUtil::cloneObject(v));
  *own.list() = std::move(copies);
}

void StepBundleInfo::setMainAnimArg(const Value& values) {
  assignArgs(_mainAnimArg, values);
}
void StepBundleInfo::setSecondAnimArg(const Value& values) {
  assignArgs(_secondAnimArg, values);
}

const RecordTable& StepBundleInfo::fieldTable() {
  using B = StepBundleInfo;
  // The action lists keep their identity: read and copied through the setters.
  auto args = [](const char* name, Value B::*m, const char* key, void (B::*setter)(const Value&)) {
    // Copying the Value itself would leave two records sharing one array; going through the setter
    // gives the target its own elements. The casts rely on this table being run on StepBundleInfo
    // objects only.
    return RecordField::field(name, m)
        .key(key)
        .readWith([setter](platform::Object& o, const Value& v) { (static_cast<B&>(o).*setter)(v); })
        .copyWith([m, setter](platform::Object& to, const platform::Object& from) {
          (static_cast<B&>(to).*setter)(static_cast<const B&>(from).*m);
        })
        .hidden();
  };
  static const RecordTable table(  //
      "StepBundleInfo", {
                            RecordField::field("id", &B::id).key("i"),
                            RecordField::field("alias", &B::alias).key("a"),
                            RecordField::field("x", &B::x),
                            RecordField::field("y", &B::y),
                            RecordField::field("z", &B::z),
                            RecordField::field("scale", &B::scale).key("s"),
                            RecordField::field("facing", &B::facing).key("f"),
                            args("mainAnimArg", &B::_mainAnimArg, "ai", &B::setMainAnimArg),
                            args("secondAnimArg", &B::_secondAnimArg, "ais", &B::setSecondAnimArg),
                            RecordField::field("owner", &B::owner).key("o"),
                            // A copy keeps its own type.
                            RecordField::field("type", &B::type).key("t").notCopied(),
                        });
  return table;
}

const platform::ClassInfo& StepBundleInfo::staticClassInfo() {
  static const platform::ClassInfo info =
      fieldTable().classInfo("StepBundleInfo", &platform::Object::staticClassInfo());
  return info;
}

StepBundleInfo& StepBundleInfo::copyJSON(const Value& o) {
  fieldTable().read(*this, o);
  return *this;
}

Value StepBundleInfo::toJSON() const {
  return fieldTable().write(*this);
}

// A target with type 2 still has type 2 after copying a record with type 5, because the type row
// is marked notCopied.
StepBundleInfo& StepBundleInfo::copyFrom(const StepBundleInfo& other) {
  fieldTable().copy(*this, other);
  return *this;
}

std::shared_ptr<StepBundleInfo> StepBundleInfo::clone() const {
  auto copy = std::make_shared<StepBundleInfo>();
  copy->copyFrom(*this);
  return copy;
}

}  // namespace tarvine
