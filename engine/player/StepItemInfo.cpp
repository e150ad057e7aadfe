#include "engine/player/StepItemInfo.h"

#include "engine/model/JsonField.h"

namespace tarvine {

using platform::Value;

const platform::ClassInfo& StepItemInfo::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<StepItemInfo>("StepItemInfo", &Object::staticClassInfo())
          .method("toJSON", [](StepItemInfo& s, const platform::ValueList&) { return s.toJSON(); })
          .build();
  return info;
}

namespace {

std::shared_ptr<StepSceneInfo> sceneByAlias(const StepSceneList& list,
                                            const std::optional<std::string>& alias) {
  for (const auto& s : list)
    if (s->alias == alias) return s;
  return nullptr;
}

void copyScenes(StepSceneList& own, const StepSceneList& list) {
  if (&own == &list) return;
  StepSceneList copies;
  copies.reserve(list.size());
  for (const auto& s : list) copies.push_back(s->clone());
  own = std::move(copies);
}

void appendScenes(StepSceneList& own, const Value& list) {
  if (!list.isArray()) return;
  for (const auto& element : *list.list()) {
    auto scene = std::make_shared<StepSceneInfo>();
    scene->copyJSON(element);
    own.push_back(std::move(scene));
  }
}

Value scenesJson(const StepSceneList& list) {
  Value out = Value::array();
  for (const auto& s : list) out.push(s->toJSON());
  return out;
}

}  // namespace

std::shared_ptr<StepSceneInfo> StepItemInfo::getSceneInfoByAlias(const std::optional<std::string>& a) const {
  return sceneByAlias(scenes, a);
}

std::shared_ptr<StepSceneInfo> StepItemInfo::getSnapshotSceneInfoByAlias(
    const std::optional<std::string>& a) const {
  return sceneByAlias(snapshotScenes, a);
}

std::shared_ptr<StepBundleInfo> StepItemInfo::getBundleInfoByAlias(
    const std::optional<std::string>& sceneAlias, const std::optional<std::string>& bundleAlias) const {
  auto scene = getSceneInfoByAlias(sceneAlias);
  return scene ? scene->getBundleInfoByAlias(bundleAlias) : nullptr;
}

std::shared_ptr<StepBundleInfo> StepItemInfo::getSnapshotBundleInfoByAlias(
    const std::optional<std::string>& sceneAlias, const std::optional<std::string>& bundleAlias) const {
  auto scene = getSnapshotSceneInfoByAlias(sceneAlias);
  return scene ? scene->getBundleInfoByAlias(bundleAlias) : nullptr;
}

StepBundleList StepItemInfo::loadBundleInfoById(const std::optional<std::string>& sceneAlias,
                                                const std::optional<std::string>& id) const {
  auto scene = getSceneInfoByAlias(sceneAlias);
  return scene ? scene->loadBundleInfoById(id) : StepBundleList();
}

StepBundleList& StepItemInfo::loadBundleInfoByIdAndOwner(const std::optional<std::string>& sceneAlias,
                                                         const std::optional<std::string>& id,
                                                         const std::optional<std::string>& sceneId,
                                                         StepBundleList& out) const {
  auto scene = getSceneInfoByAlias(sceneAlias);
  if (scene && scene->id == sceneId) scene->loadBundleInfoById(id, out);
  return out;
}

void StepItemInfo::scenesCopyFrom(const StepSceneList& list) {
  copyScenes(scenes, list);
}
void StepItemInfo::snapshotScenesCopyFrom(const StepSceneList& list) {
  copyScenes(snapshotScenes, list);
}

void StepItemInfo::cameraCopyFrom(const std::shared_ptr<StepCameraInfo>& c) {
  if (c && c != camera) camera->copyFrom(*c);
}

void StepItemInfo::snapshotCameraCopyFrom(const std::shared_ptr<StepCameraInfo>& c) {
  if (c && c != snapshotCamera) snapshotCamera->copyFrom(*c);
}

void StepItemInfo::copyFrom(const std::shared_ptr<const StepItemInfo>& other) {
  if (!other || other.get() == this) return;
  alias = other->alias;
  status = other->status;
  duration = other->duration;
  cameraCopyFrom(other->camera);
  scenesCopyFrom(other->scenes);
  snapshotCameraCopyFrom(other->snapshotCamera);
  snapshotScenesCopyFrom(other->snapshotScenes);
}

StepItemInfo& StepItemInfo::copyJSON(const Value& o) {
  JsonField::require(o, "StepItemInfo");
  alias = JsonField::text(o.get("a"));
  status = o.get("s").toInt32();
  camera->copyJSON(o.get("c"));
  snapshotCamera->copyJSON(o.get("sc"));
  appendScenes(scenes, o.get("r"));
  appendScenes(snapshotScenes, o.get("sr"));
  return *this;
}

Value StepItemInfo::toJSON() const {
  Value out = Value::map();
  if (alias && !alias->empty()) out.set("a", *alias);
  out.set("s", status);
  out.set("c", camera->toJSON());
  out.set("sc", snapshotCamera->toJSON());
  out.set("r", scenesJson(scenes));
  out.set("sr", scenesJson(snapshotScenes));
  return out;
}

std::shared_ptr<StepItemInfo> StepItemInfo::clone() const {
  auto copy = std::make_shared<StepItemInfo>();
  copy->alias = alias;
  copy->status = status;
  copy->camera = camera->clone();
  copy->snapshotCamera = snapshotCamera->clone();
  copyScenes(copy->scenes, scenes);
  copyScenes(copy->snapshotScenes, snapshotScenes);
  return copy;
}

void StepItemInfo::clear() {
  alias.reset();
  status = STATUS_ABNORMAL;
  duration = 0;
  camera->clear();
  snapshotCamera->clear();
  scenes.clear();
  snapshotScenes.clear();
}

}  // namespace tarvine
