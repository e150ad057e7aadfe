#pragma once
// What the open step needs of the editor that keeps it: the film's steps, the
// stage it shows (scene, camera, drag clone, selection), the editor's
// announcements (an edit, a "notify"), and the editor's overridable step and
// snapshot operations, which the open step calls back through here so that
// an editor that replaces them is obeyed.
//
// Implemented by the editor; the open step holds it for its own lifetime,
// which the editor's bounds.

#include <memory>
#include <string>

#include "engine/editor/StepList.h"
#include "engine/model/JsonField.h"
#include "engine/player/PlayScriptItem.h"
#include "platform/core/Value.h"

namespace tarvine {

class AssetManager;
class MxBundle;
class MxCamera;
class MxPoint;

class OpenStepHost {
 public:
  virtual ~OpenStepHost() = default;

  // The film as steps (over the editor's own statement list).
  virtual StepList filmSteps() = 0;
  // The statements of step p, as the player reads them.
  virtual PlayScriptItemList stepStatementsOf(int p) = 0;
  // The statements that build the stage a step statement describes.
  virtual PlayScriptItemList stageStatementsOf(const PlayScriptItemRef& step) = 0;
  // Empties the stage before a step is shown.
  virtual void clearStage() = 0;
  // The current scene's alias (null without a scene).
  virtual Text currentSceneAlias() const = 0;
  // The stage's camera (null before a film is loaded).
  virtual std::shared_ptr<MxCamera> editCamera() const = 0;
  virtual const std::shared_ptr<AssetManager>& editAssets() const = 0;
  // The drag clone shown now (null for none), and hiding it.
  virtual const std::shared_ptr<MxBundle>& selectedClone() const = 0;
  virtual void hideClone() = 0;
  // No character is selected any more.
  virtual void clearSelection() = 0;

  // Announcements.
  virtual void edited() = 0;
  virtual void dispatchEditorNotify(const platform::Value& data) = 0;

  // The editor's operations (overridable there).
  virtual void resetStepStack() = 0;
  virtual int deleteStep(int index) = 0;
  virtual void addMaterial(const std::string& id, const platform::Value& property) = 0;
  virtual void deleteBundleSnapshot(const std::shared_ptr<MxBundle>& bundle) = 0;
  virtual void updateBundleSnapshot(const std::shared_ptr<MxBundle>& bundle) = 0;
  virtual void updateBundleSnapshotPoint(const std::shared_ptr<MxBundle>& bundle, const MxPoint& point) = 0;
  virtual void updateBundleSnapshotAnim(const std::shared_ptr<MxBundle>& bundle,
                                        const platform::Value& animArg, bool isMain) = 0;
  virtual void updateCameraSnapshot(const std::shared_ptr<MxCamera>& camera) = 0;
};

}  // namespace tarvine
