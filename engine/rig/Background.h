#pragma once
// A piece of a scene's stage set (a backdrop or fixed scenery), built from a
// bundle material exactly like a character, with three differences: it
// remembers the id of the scene template it belongs to; it cannot be
// dragged, held or pinched (those gestures do nothing); and the depth and
// zoom controls act on the camera and on the scene instead: zIn / zOut move
// the camera by its focal times the ratio and dispatch "zoom" at once,
// zoomIn / zoomOut scale the parent scene. Taps are the character's.

#include <memory>

#include "engine/rig/MxBundle.h"

namespace tarvine {

class Background : public MxBundle {
  PLATFORM_OBJECT(Background)
 public:
  Background(Key key, std::shared_ptr<AssetManager> assetManager);
  ~Background() override;

  void zoomIn(double ratio = 0.1) override;
  void zoomOut(double ratio = 0.1) override;
  void zIn(double ratio = 1) override;
  void zOut(double ratio = 1) override;
  void onPanBeganGesture(vornGesture::VornGestureEvent&) override {}
  void onPanChangedGesture(vornGesture::VornGestureEvent&) override {}
  void onPanEndedGesture(vornGesture::VornGestureEvent&) override {}
  void onHoldRecognized(vornGesture::VornGestureEvent&) override {}
  void onPinchRecognized(vornGesture::VornGestureEvent&) override {}

  const Text& sceneId() const { return _sceneId; }
  virtual void setSceneId(const Text& value) { _sceneId = value; }

 protected:
  Text _sceneId;
};

using BackgroundRef = std::shared_ptr<Background>;

}  // namespace tarvine
