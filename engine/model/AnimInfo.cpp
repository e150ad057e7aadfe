/*
 * Loads, saves and clones an action through its field table and answers lookups by facing, part
 * alias and embedded action. Each facing lookup folds the asked angle first and compares it with
 * the facing the records store. The embedded actions stay a loosely typed Value, so they have a
 * reader of their own and getEmbedsList checks the shape of each level as it walks down.
 */
#include "engine/model/AnimInfo.h"

#include "engine/model/RecordTable.h"

namespace tarvine {

using platform::Value;

namespace {

using A = AnimInfo;

// "A10": the list is emptied; a truthy array gives its elements, any other
// truthy value is kept as one element.
void readEmbeds(platform::Object& o, const Value& v) {
  // The cast holds because this reader is attached only to a row of AnimInfo's own table.
  Value& embeds = static_cast<AnimInfo&>(o).embeds;
  if (embeds.isArray())
    embeds.list()->clear();
  else
    embeds = Value::array();
  if (!v.truthy()) return;
  if (v.isArray())
    JsonField::appendAll(embeds, v);
  else
    embeds.push(v);
}

}  // namespace

// Every key is always written.
const RecordTable& AnimInfo::fieldTable() {
  static const RecordTable table(
      "AnimInfo",
      {
          RecordField::field("id", &A::id).key("A0"),
          RecordField::field("makever", &A::makever).key("A1").truthy(0),
          RecordField::field("label", &A::label).key("A2"),
          RecordField::field("speed", &A::speed).key("A3").exact(0),
          // Only the Boolean true is true; a missing finality is true too.
          RecordField::field("looped", &A::looped).key("A4").exact(false),
          RecordField::field("finality", &A::finality).key("A5").exact(false).missingTrue(),
          RecordField::field("movable", &A::movable).key("A6").exact(false),
          RecordField::field("range", &A::range).key("A7").truthy(0),
          RecordField::field("duration", &A::duration).key("A8").truthy(0),
          RecordField::field("next", &A::next).key("A9").exact(),
          RecordField::field("embeds", &A::embeds).key("A10").readWith(readEmbeds).elements(),
          RecordField::records("facings", &A::facings, &AnimFacingInfo::copyJOSN, &AnimFacingInfo::clone)
              .key("A11"),
          RecordField::field("frameRate", &A::frameRate).key("A12").truthy(60),
          RecordField::records("holds", &A::holds, &AnimHoldInfo::copyJOSN, &AnimHoldInfo::clone).key("A53"),
          RecordField::field("templateId", &A::templateId).key("A55"),
          RecordField::field("bundleId", &A::bundleId).key("A56"),
      });
  return table;
}

const platform::ClassInfo& AnimInfo::staticClassInfo() {
  // isMovable is computed, so it is added to the class info by hand and has no row in the field
  // table; toJSON therefore does not write it.
  static const auto info =
      platform::ClassBuilder<AnimInfo>(
          fieldTable().classInfo("AnimInfo", &platform::Object::staticClassInfo()))
          .custom("isMovable", [](const AnimInfo& a) { return Value(a.isMovable()); })
          .build();
  return info;
}

AnimInfo::AnimInfo() : embeds(Value::array()) {}

Value AnimInfo::getEmbedsList() const {
  Value out = Value::array();
  if (!embeds.truthy()) return out;
  // For [{"random": [{"a1": [0, 9]}, {"a2": [1, 5]}]}] the result is ["a1", "a2"]. Only the first
  // key of each innermost object is taken, entries of another shape are skipped, and an id that
  // occurs twice is listed twice.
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
  // Asking for 270 searches for 90, while 180 stays 180. The returned pointer refers to the
  // record's own vector, so it must not outlive that record; a matching record without frames
  // gives an empty vector, not null.
  int32_t f = foldFacing(facing);
  for (const auto& rec : facings)
    if (rec && rec->facing == f) return &rec->frames;
  return nullptr;
}

std::vector<AnimPartInfoRef> AnimInfo::loadAnimPartInfoByFacing(int32_t facing) const {
  int32_t f = foldFacing(facing);
  std::vector<AnimPartInfoRef> out;
  // Parts of every record with this facing are gathered, unlike getFrames, which stops at the
  // first. The list shares the part objects with the action.
  for (const auto& rec : facings)
    if (rec && rec->facing == f) out.insert(out.end(), rec->parts.begin(), rec->parts.end());
  return out;
}

AnimPartInfoRef AnimInfo::getAnimPartInfo(int32_t facing, const std::string& alias) const {
  int32_t f = foldFacing(facing);
  for (const auto& rec : facings) {
    // A matching facing without the alias does not end the search; a later record of the same
    // facing may still hold the part.
    if (!rec || rec->facing != f) continue;
    for (const auto& p : rec->parts)
      if (p && p->alias == alias) return p;
  }
  return nullptr;
}

bool AnimInfo::isMovable() const { return movable && looped && range > 0 && duration > 0; }

Value AnimInfo::toJSON() const { return fieldTable().write(*this); }

AnimInfo& AnimInfo::copyJSON(const Value& obj) {
  fieldTable().read(*this, obj);
  return *this;
}

std::shared_ptr<AnimInfo> AnimInfo::clone() const {
  auto a = std::make_shared<AnimInfo>();
  fieldTable().copy(*a, *this);
  return a;
}

}  // namespace tarvine
