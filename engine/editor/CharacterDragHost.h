#pragma once
// What the character drag needs of the editor that keeps it (besides the
// open step, which it is given): the stage (scene, camera, materials, the
// selection and the drag clone), the editor's announcements, and the
// editor's overridable drag and snapshot operations, which the character
// drag calls back through here so that an editor that replaces them is
// obeyed.
//
// Implemented by the editor; the character drag holds it for its own
// lifetime, which the editor's bounds.

#include <memory>

#include "engine/model/JsonField.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Value.h"
#include "platform/runtime/Matrix.h"

namespace platform {
class DisplayObject;
}

namespace tarvine {

class AssetManager;
class MxBundle;
class MxCamera;
class MxPoint;
class MxScene;
class MxSprite;

class CharacterDragHost {
 public:
  virtual ~CharacterDragHost() = default;

  // The stage.
  virtual std::shared_ptr<MxScene> editScene() const = 0;
  virtual std::shared_ptr<MxCamera> editCamera() const = 0;
  virtual const std::shared_ptr<AssetManager>& editAssets() const = 0;
  // The character of the scene under that alias, or null.
  virtual std::shared_ptr<MxBundle> sceneBundle(const Text& alias) const = 0;
  virtual std::shared_ptr<MxSprite> currentSelection() const = 0;
  virtual void select(const std::shared_ptr<MxSprite>& sprite) = 0;
  virtual int selectedState() const = 0;
  virtual void setSelectedState(int value) = 0;
  virtual const std::shared_ptr<MxBundle>& selectedClone() const = 0;
  virtual void setSelectedClone(const std::shared_ptr<MxBundle>& clone) = 0;
  // The listener of a drag clone's zoom, bound weakly to the editor.
  virtual platform::Listener cloneZoomHook() = 0;

  // Announcements.
  virtual void edited() = 0;
  virtual void notifyEditor(const char* type, const platform::Value& object) = 0;

  // The editor's operations (overridable there).
  virtual void onBundlePinchBegan(const std::shared_ptr<MxBundle>& character) = 0;
  virtual void onBundlePanEnd(const std::shared_ptr<MxBundle>& character) = 0;
  virtual void onBundleClonePanEnd(const std::shared_ptr<MxBundle>& clone) = 0;
  virtual void moveBundleA(const std::shared_ptr<MxBundle>& character, const MxPoint& point) = 0;
  virtual void onBundleScale(const std::shared_ptr<MxBundle>& character) = 0;
  virtual void onBundleMoved(const std::shared_ptr<MxBundle>& character) = 0;
  virtual void updateBundleSnapshot(const std::shared_ptr<MxBundle>& bundle) = 0;
  virtual void updateBundleSnapshotAnim(const std::shared_ptr<MxBundle>& bundle,
                                        const platform::Value& animArg, bool isMain) = 0;
  virtual platform::Matrix& getTransformationMatrixToRoot(const platform::DisplayObject* object,
                                                          platform::Matrix& matrix, bool includeSelf) = 0;
};

}  // namespace tarvine
