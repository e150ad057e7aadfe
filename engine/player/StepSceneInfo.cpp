#include "engine/player/StepSceneInfo.h"

#include <algorithm>

#include "engine/model/JsonField.h"

namespace tarvine {

using platform::Value;

StepSceneInfo& StepSceneInfo::copyJSON(const Value& o) {
  JsonField::require(o, "StepSceneInfo");
  alias = JsonField::text(o.get("a"));
  color = o.get("c").toUint32();
  id = JsonField::text(o.get("i"));
  Value list = o.get("b");
  if (list.isArray()) {
    for (const auto& element : *list.list()) {
      auto bundle = std::make_shared<StepBundleInfo>();
      bundle->copyJSON(element);
      bundles.push_back(std::move(bundle));
    }
  }
  return *this;
}

Value StepSceneInfo::toJSON() const {
  Value list = Value::array();
  for (const auto& b : bundles) list.push(b->toJSON());
  return Value::map(
      {{"a", JsonField::toValue(alias)}, {"c", color}, {"i", JsonField::toValue(id)}, {"b", list}});
}

std::shared_ptr<StepSceneInfo> StepSceneInfo::clone() const {
  auto copy = std::make_shared<StepSceneInfo>();
  copy->alias = alias;
  copy->color = color;
  copy->id = id;
  copy->bundles.reserve(bundles.size());
  for (const auto& b : bundles) copy->bundles.push_back(b->clone());
  return copy;
}

std::shared_ptr<StepBundleInfo> StepSceneInfo::getBundleInfoByAlias(
    const std::optional<std::string>& a) const {
  for (const auto& b : bundles)
    if (b->alias == a) return b;
  return nullptr;
}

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
  if (it != bundles.end()) bundles.erase(it);
}

std::shared_ptr<StepBundleInfo> StepSceneInfo::mergeBundleInfo(const StepBundleInfo& b) {
  auto found = getBundleInfoByAlias(b.alias);
  if (found) found->copyFrom(b);
  return found;
}

}  // namespace tarvine
