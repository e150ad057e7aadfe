/*
 * Holds the logic of one step record: its JSON form, its copies and the lookups into its scenes.
 * Reading, writing and copying run over the rows of fieldTable(), where cameras delegate to
 * StepCameraInfo and scenes to StepSceneInfo, which passes its characters on to StepBundleInfo.
 * duration stands outside that path and is handled by hand in copyFrom and clear. Lookups go from
 * scene to character by alias and hand out the stored shared pointers, so a change made through a
 * result changes this step.
 */
#include "engine/player/StepItemInfo.h"

#include "engine/model/RecordTable.h"

namespace tarvine {

using platform::Value;

namespace {

// Aliases compare as optionals: a null alias finds the first scene whose alias is null, and does
// not match an empty text. The list must hold no null pointers, since each element is dereferenced
// unchecked.
std::shared_ptr<StepSceneInfo> sceneByAlias(const StepSceneList& list,
                                            const std::optional<std::string>& alias) {
  for (const auto& s : list)
    if (s->alias == alias) return s;
  return nullptr;
}

// The clones are complete before own is replaced, so an exception while cloning leaves own
// untouched. Scenes that list shares with own also stay alive until they have been cloned.
void copyScenes(StepSceneList& own, const StepSceneList& list) {
  if (&own == &list) return;
  StepSceneList copies;
  copies.reserve(list.size());
  for (const auto& s : list) copies.push_back(s->clone());
  own = std::move(copies);
}

}  // namespace

const RecordTable& StepItemInfo::fieldTable() {
  using I = StepItemInfo;
  // The two cameras are never null and keep their identity: read, written
  // and copied through their own tables.
  auto camera = [](const char* name, const char* key, std::shared_ptr<StepCameraInfo> I::*m) {
    // Each function works on the camera object already in place and leaves the pointer alone, so
    // whoever holds camera or snapshotCamera sees the new values after a read or a copy. This is
    // also why neither pointer may ever be null.
    return RecordField::custom(name, nullptr)
        .key(key)
        .readWith([m](platform::Object& o, const Value& v) { (static_cast<I&>(o).*m)->copyJSON(v); })
        .writeWith([m](const platform::Object& o) { return (static_cast<const I&>(o).*m)->toJSON(); })
        .copyWith([m](platform::Object& to, const platform::Object& from) {
          (static_cast<I&>(to).*m)->copyFrom(*(static_cast<const I&>(from).*m));
        });
  };
  static const RecordTable table(  //
      "StepItemInfo",
      {
          RecordField::field("alias", &I::alias).key("a").omitEmpty().emptyTextIsEmpty(),
          RecordField::field("status", &I::status).key("s"),
          camera("camera", "c", &I::camera),
          camera("snapshotCamera", "sc", &I::snapshotCamera),
          RecordField::records("scenes", &I::scenes, &StepSceneInfo::copyJSON, &StepSceneInfo::clone)
              .key("r"),
          RecordField::records("snapshotScenes", &I::snapshotScenes, &StepSceneInfo::copyJSON,
                               &StepSceneInfo::clone)
              .key("sr"),
          // A working value of the editor: copyFrom takes it, a clone starts at 0.
          RecordField::field("duration", &I::duration).notStored().notCopied(),
      });
  return table;
}

const platform::ClassInfo& StepItemInfo::staticClassInfo() {
  // Adds toJSON to the table's class info as a method callable by name; any arguments passed to it
  // are ignored.
  static const auto info =
      platform::ClassBuilder<StepItemInfo>(
          fieldTable().classInfo("StepItemInfo", &platform::Object::staticClassInfo()))
          .method("toJSON", [](StepItemInfo& s, const platform::ValueList&) { return s.toJSON(); })
          .build();
  return info;
}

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
  // Only the first scene with the alias is considered: if its id differs from sceneId, out stays
  // unchanged even when a later scene has the same alias and the right id. The owner field of the
  // characters plays no part.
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
  // The comparison is between pointers, so a different camera with equal values is still copied.
  if (c && c != camera) camera->copyFrom(*c);
}

void StepItemInfo::snapshotCameraCopyFrom(const std::shared_ptr<StepCameraInfo>& c) {
  if (c && c != snapshotCamera) snapshotCamera->copyFrom(*c);
}

void StepItemInfo::copyFrom(const std::shared_ptr<const StepItemInfo>& other) {
  if (!other || other.get() == this) return;
  fieldTable().copy(*this, *other);
  // The table skips duration because its row is marked notCopied, so it is carried over here.
  duration = other->duration;
}

// Starting with 2 scenes, reading an "r" of 3 elements leaves 5. Call clear() first when the
// record is reused and the old scenes must go.
StepItemInfo& StepItemInfo::copyJSON(const Value& o) {
  fieldTable().read(*this, o);
  return *this;
}

Value StepItemInfo::toJSON() const {
  return fieldTable().write(*this);
}

std::shared_ptr<StepItemInfo> StepItemInfo::clone() const {
  auto copy = std::make_shared<StepItemInfo>();
  // Runs the table directly instead of calling copyFrom, which would also bring duration along; a
  // step with duration 12 thus gives a clone with 0.
  fieldTable().copy(*copy, *this);
  return copy;
}

void StepItemInfo::clear() {
  alias.reset();
  // A cleared record differs from a new one here: it has status -1, while a fresh record starts
  // with STATUS_NONE, 0.
  status = STATUS_ABNORMAL;
  duration = 0;
  camera->clear();
  snapshotCamera->clear();
  scenes.clear();
  snapshotScenes.clear();
}

}  // namespace tarvine
