/*
 * Stores one scene of a step and manages the characters in it. JSON and cloning run over
 * fieldTable(), whose bundles row builds and clones each character through StepBundleInfo.
 * Searches walk bundles in order and return the stored pointers, not copies, and a null alias or
 * id matches characters whose own is null.
 */
#include "engine/player/StepSceneInfo.h"

#include <algorithm>

#include "engine/model/RecordTable.h"

namespace tarvine {

using platform::Value;

const RecordTable& StepSceneInfo::fieldTable() {
  using S = StepSceneInfo;
  static const RecordTable table(  //
      "StepSceneInfo",
      {
          RecordField::field("alias", &S::alias).key("a"),
          RecordField::field("color", &S::color).key("c"),
          RecordField::field("id", &S::id).key("i"),
          RecordField::records("bundles", &S::bundles, &StepBundleInfo::copyJSON, &StepBundleInfo::clone)
              .key("b"),
      });
  return table;
}

const platform::ClassInfo& StepSceneInfo::staticClassInfo() {
  static const platform::ClassInfo info =
      fieldTable().classInfo("StepSceneInfo", &platform::Object::staticClassInfo());
  return info;
}

StepSceneInfo& StepSceneInfo::copyJSON(const Value& o) {
  fieldTable().read(*this, o);
  return *this;
}

Value StepSceneInfo::toJSON() const {
  return fieldTable().write(*this);
}

std::shared_ptr<StepSceneInfo> StepSceneInfo::clone() const {
  auto copy = std::make_shared<StepSceneInfo>();
  fieldTable().copy(*copy, *this);
  return copy;
}

std::shared_ptr<StepBundleInfo> StepSceneInfo::getBundleInfoByAlias(
    const std::optional<std::string>& a) const {
  for (const auto& b : bundles)
    if (b->alias == a) return b;
  return nullptr;
}

// out must not be this scene's own bundles, because appending to a vector while looping over it
// can invalidate the loop. What out already holds is kept, so several calls can gather into one
// list.
StepBundleList& StepSceneInfo::loadBundleInfoById(const std::optional<std::string>& i,
                                                  StepBundleList& out) const {
  for (const auto& b : bundles)
    if (b->id == i) out.push_back(b);
  return out;
}

StepBundleList StepSceneInfo::loadBundleInfoById(const std::optional<std::string>& i) const {
  StepBundleList out;
  loadBundleInfoById(i, out);
  return out;
}

void StepSceneInfo::delBundleInfoByAlias(const std::optional<std::string>& a) {
  auto it = std::find_if(bundles.begin(), bundles.end(), [&](const auto& b) { return b->alias == a; });
  // Drops only the list's reference; a character still held elsewhere lives on.
  if (it != bundles.end()) bundles.erase(it);
}

// The character in the list is updated in place, so pointers to it stay valid, and it keeps its
// own type because copyFrom leaves that out. A b without alias goes into the first character
// without one.
std::shared_ptr<StepBundleInfo> StepSceneInfo::mergeBundleInfo(const StepBundleInfo& b) {
  auto found = getBundleInfoByAlias(b.alias);
  if (found) found->copyFrom(b);
  return found;
}

}  // namespace tarvine
