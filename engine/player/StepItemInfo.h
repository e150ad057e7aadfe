#pragma once
// One step of a film: the stage it starts from (camera and scenes, rebuilt by
// the player before the step runs) and the snapshot of the stage at the end of
// the step before (kept by the editor).
// The stored fields are the rows of fieldTable() (JSON keys "a", only when
// the alias is not empty, "s", "c", "sc", "r", "sr"); reading, writing and
// copying run over them.
//
// A step record travels as the single argument of a step statement, so it is
// a reflected object that a platform::Value can hold; its "toJSON" method is
// what the JSON writer uses.

#include <memory>
#include <optional>
#include <string>

#include "engine/player/StepCameraInfo.h"
#include "engine/player/StepSceneInfo.h"
#include "platform/core/Object.h"

namespace tarvine {

class RecordTable;

class StepItemInfo : public platform::Object {
  PLATFORM_OBJECT(StepItemInfo)

 public:
  static constexpr int STATUS_NONE = 0;
  static constexpr int STATUS_NORMAL = 1;
  static constexpr int STATUS_ABNORMAL = -1;
  static constexpr int STATUS_PREDELETE = 2;
  static constexpr int STATUS_DELETED = 3;
  static constexpr int STATUS_UPDATED = 4;

  int status = STATUS_NONE;
  std::optional<std::string> alias;
  // The four are never null.
  std::shared_ptr<StepCameraInfo> camera = std::make_shared<StepCameraInfo>();
  std::shared_ptr<StepCameraInfo> snapshotCamera = std::make_shared<StepCameraInfo>();
  StepSceneList scenes;
  StepSceneList snapshotScenes;
  // Not stored in JSON.
  double duration = 0;

  StepItemInfo() = default;
  StepItemInfo(const StepItemInfo&) = delete;
  StepItemInfo& operator=(const StepItemInfo&) = delete;

  static const RecordTable& fieldTable();

  // The first scene of scenes (or snapshotScenes) with that alias, or null.
  std::shared_ptr<StepSceneInfo> getSceneInfoByAlias(const std::optional<std::string>& sceneAlias) const;
  std::shared_ptr<StepSceneInfo> getSnapshotSceneInfoByAlias(
      const std::optional<std::string>& sceneAlias) const;
  // The scene found by alias, then its character found by alias; null when either is missing.
  std::shared_ptr<StepBundleInfo> getBundleInfoByAlias(const std::optional<std::string>& sceneAlias,
                                                       const std::optional<std::string>& bundleAlias) const;
  std::shared_ptr<StepBundleInfo> getSnapshotBundleInfoByAlias(
      const std::optional<std::string>& sceneAlias, const std::optional<std::string>& bundleAlias) const;
  // The characters of that scene whose id equals id (empty when the scene is missing).
  StepBundleList loadBundleInfoById(const std::optional<std::string>& sceneAlias,
                                    const std::optional<std::string>& id) const;
  // Appends to out the characters with that id of the scene with that alias,
  // when the scene exists and its id equals sceneId; returns out.
  StepBundleList& loadBundleInfoByIdAndOwner(const std::optional<std::string>& sceneAlias,
                                             const std::optional<std::string>& id,
                                             const std::optional<std::string>& sceneId,
                                             StepBundleList& out) const;

  // Empty the own list and append a clone of every scene of list; nothing
  // when list is the own list.
  void scenesCopyFrom(const StepSceneList& list);
  void snapshotScenesCopyFrom(const StepSceneList& list);
  // Copy c's values into the own camera (which keeps its identity); nothing
  // when c is null or the own camera.
  void cameraCopyFrom(const std::shared_ptr<StepCameraInfo>& c);
  void snapshotCameraCopyFrom(const std::shared_ptr<StepCameraInfo>& c);
  // alias, status, duration, then both cameras and both scene lists; nothing
  // when other is null or this record.
  void copyFrom(const std::shared_ptr<const StepItemInfo>& other);

  // Fills the record from a parsed JSON object and returns it. Scene lists
  // are appended to, not emptied; duration is untouched. Throws
  // NullReferenceError when o, "c", "sc" or an element of "r"/"sr" is null
  // or undefined (see the records' own copyJSON for the rest).
  StepItemInfo& copyJSON(const platform::Value& o);
  platform::Value toJSON() const;
  // A deep copy; duration 0.
  std::shared_ptr<StepItemInfo> clone() const;
  // alias null, status STATUS_ABNORMAL, duration 0, cameras cleared, scene lists emptied.
  void clear();
};

}  // namespace tarvine
