#pragma once
// What the touch editing needs of the editor that keeps it: the stage (the
// scene, the camera, the selection and how it was made), the editor's
// "notify" announcements, and the editor's overridable gesture operations,
// which the touch editing calls once it has read a gesture so that an editor
// that replaces them is obeyed.
//
// Implemented by the editor; the touch editing holds it for its own
// lifetime, which the editor's bounds.

#include <memory>

#include "platform/core/Value.h"
#include "platform/runtime/Matrix.h"
#include "platform/runtime/Point.h"
#include "platform/scene/Touch.h"

namespace platform {
class DisplayObject;
}

namespace tarvine {

class MxBundle;
class MxCamera;
class MxScene;
class MxSprite;

class TouchEditingHost {
 public:
  virtual ~TouchEditingHost() = default;

  // The stage.
  virtual std::shared_ptr<MxScene> editScene() const = 0;
  virtual std::shared_ptr<MxCamera> editCamera() const = 0;
  virtual std::shared_ptr<MxSprite> currentSelection() const = 0;
  virtual void select(const std::shared_ptr<MxSprite>& sprite) = 0;
  virtual int selectedState() const = 0;
  virtual void setSelectedState(int value) = 0;

  // Announcements.
  virtual void dispatchEditorNotify(const platform::Value& data) = 0;
  virtual void notifyEditor(const char* type, const platform::Value& object) = 0;

  // The editor's gesture operations (overridable there).
  virtual void onBundleRecognized(const platform::TouchRef& touch,
                                  const std::shared_ptr<MxBundle>& character) = 0;
  virtual void onSceneRecognized(const platform::TouchRef& touch) = 0;
  virtual void onBundlePanBegan(const platform::TouchRef& touch,
                                const std::shared_ptr<MxBundle>& character) = 0;
  virtual void onBundlePanChanged(const platform::TouchRef& touch,
                                  const std::shared_ptr<MxBundle>& character) = 0;
  virtual void onBundlePanEnded(const platform::TouchRef& touch,
                                const std::shared_ptr<MxBundle>& character) = 0;
  virtual void onBundlePinchBegan(const std::shared_ptr<MxBundle>& character) = 0;
  virtual void onBundlePinchChanged(const std::shared_ptr<MxBundle>& character,
                                    const platform::Point& localLocation, double ratio,
                                    const platform::Point& offset) = 0;
  virtual void onBundlePinchEnded(const std::shared_ptr<MxBundle>& character) = 0;
  virtual void onSceneBegan(const platform::TouchRef& touch) = 0;
  virtual void onSceneChanged(const platform::TouchRef& touch) = 0;
  virtual void onSceneEnded(const platform::TouchRef& touch) = 0;
  virtual void onScenePinchBegan() = 0;
  virtual void onScenePinchChanged(double ratio, const platform::Point& offset) = 0;
  virtual void onScenePinchEnded() = 0;
  virtual void onCameraMoved() = 0;
  virtual platform::Matrix& getTransformationMatrixToRoot(const platform::DisplayObject* object,
                                                          platform::Matrix& matrix, bool includeSelf) = 0;
};

}  // namespace tarvine
