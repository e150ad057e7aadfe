#pragma once
// What the material loads need of the editor that keeps them (besides the
// open step, which they are given): the film and stage being edited (movie,
// scene, camera, materials, the scripts' named objects, the selection and
// the drag clone), the step it shows and its playing, the editor's events
// and announcements, and the editor's overridable step, snapshot and
// material operations, which the loads call back through here so that an
// editor that replaces them is obeyed.
//
// Implemented by the editor; the material loads hold it for their own
// lifetime, which the editor's bounds.

#include <memory>
#include <string>

#include "engine/model/JsonField.h"
#include "engine/player/PlayScriptItem.h"
#include "engine/player/StepBundleInfo.h"
#include "platform/core/Value.h"

namespace tarvine {

class AssetManager;
class Movie;
class MxBundle;
class MxCamera;
class MxPoint;
class MxScene;
class MxSprite;
class ViewControl;

class MaterialLoadsHost {
 public:
  virtual ~MaterialLoadsHost() = default;

  // The film and the stage.
  virtual std::shared_ptr<Movie> editMovie() const = 0;
  virtual std::shared_ptr<MxScene> editScene() const = 0;
  virtual std::shared_ptr<MxCamera> editCamera() const = 0;
  virtual const std::shared_ptr<AssetManager>& editAssets() const = 0;
  // The scripts' named objects.
  virtual platform::Value scriptContext() const = 0;
  virtual Text currentSceneAlias() const = 0;
  virtual std::shared_ptr<MxBundle> sceneBundle(const Text& alias) const = 0;
  virtual double editImagePixel() const = 0;
  virtual const std::shared_ptr<MxBundle>& selectedClone() const = 0;
  virtual void select(const std::shared_ptr<MxSprite>& sprite) = 0;
  virtual void setSelectedState(int value) = 0;
  // Puts a character back where the open record starts it (x, y, z, scale).
  virtual void bundleToStart(const std::shared_ptr<MxBundle>& character, bool rounded) = 0;
  // Whether the editor was disposed.
  virtual bool editorDisposed() const = 0;
  // The view the loading overlay covers.
  virtual std::shared_ptr<ViewControl> overlayOwner() = 0;
  // The owner the load completions are bound to (weakly).
  virtual std::weak_ptr<const void> loadOwner() = 0;

  // The steps and playing.
  virtual int shownStep() const = 0;
  virtual int stepCount() const = 0;
  virtual PlayScriptItemRef stepStatementAt(int n) const = 0;
  virtual void stopPlaying() = 0;
  virtual void resumePlaying() = 0;
  virtual void gotoAndStop(int p) = 0;
  virtual void readStep(int p) = 0;

  // Events and announcements.
  virtual void announce(const std::string& type, const platform::Value& data) = 0;
  virtual void edited() = 0;
  virtual void notifyEditor(const char* type, const platform::Value& object) = 0;
  virtual void dispatchEditorNotify(const platform::Value& data) = 0;

  // The editor's operations (overridable there).
  virtual void addAction(const Text& id, const Text& bundleId, const Text& bundleAlias,
                         const platform::Value& holds) = 0;
  virtual StepBundleList loadStepBundleInfosBySteps(const Text& sceneAlias, const Text& bundleId,
                                                    const Text& owner, int p,
                                                    const platform::Value& excludes) const = 0;
  virtual void appendBundleSnapshot(const std::shared_ptr<MxBundle>& bundle) = 0;
  virtual void deleteBundleSnapshot(const std::shared_ptr<MxBundle>& bundle) = 0;
  virtual void updateBundleSnapshot(const std::shared_ptr<MxBundle>& bundle) = 0;
  virtual void updateBundleSnapshotPoint(const std::shared_ptr<MxBundle>& bundle, const MxPoint& point) = 0;
  virtual void updateBundleSnapshotAnim(const std::shared_ptr<MxBundle>& bundle,
                                        const platform::Value& animArg, bool isMain) = 0;
  virtual void updateSceneSnapshot(const std::shared_ptr<MxScene>& scene) = 0;
  virtual void updateCameraSnapshot(const std::shared_ptr<MxCamera>& camera) = 0;
};

}  // namespace tarvine
