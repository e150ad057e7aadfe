#pragma once
// One scene graph on the runtime's stage: the scene graph's Stage drawn in a
// viewport rectangle of the native stage (whose size in stage points may
// differ, giving a content scale), the native overlay (a classic sprite
// above it on the native stage), input routing (the classic list first,
// then the scene graph's touches) and the drawing of everything into a
// bitmap. The most recently made (or made current) instance is current().
// Events: "rootCreated" (data: the root) when setRoot is called.

#include <memory>
#include <string>

#include "platform/core/EventDispatcher.h"
#include "platform/runtime/BitmapData.h"
#include "platform/scene/Stage.h"
#include "platform/scene/TouchDriver.h"
#include "platform/scene/classic/Sprite.h"
#include "platform/scene/classic/Stage.h"

namespace platform {

class SceneGraph : public EventDispatcher {
  PLATFORM_OBJECT(SceneGraph)
 public:
  // stageWidth/stageHeight 0: the viewport's size.
  SceneGraph(classic::StageRef nativeStage, const Rectangle& viewPort, double stageWidth = 0,
             double stageHeight = 0);
  ~SceneGraph() override;

  static SceneGraph* current();
  void makeCurrent();

  const StageRef& stage() const { return stage_; }
  const classic::StageRef& nativeStage() const { return nativeStage_; }
  const classic::SpriteRef& nativeOverlay() const { return overlay_; }
  const DisplayObjectRef& root() const { return root_; }
  // Puts the root on the stage (replacing an earlier one) and sends "rootCreated".
  void setRoot(DisplayObjectRef root);

  const Rectangle& viewPort() const { return viewPort_; }
  void setViewPort(const Rectangle& r);
  // Viewport pixels per stage point.
  double contentScaleFactor() const;

  void start() { stage_->start(); }
  void stop() { stage_->stop(); }
  bool isStarted() const { return stage_->isStarted(); }

  // Pointer samples in native stage pixels: each goes to the classic list
  // first; those no classic handler stopped reach the scene graph's touches
  // (converted into stage points).
  void injectTouches(const std::vector<TouchSample>& samples);
  TouchDriver touchDriver();

  // Draws the native stage colour, the scene graph in its viewport and the
  // classic list into target (native stage pixels).
  void render(BitmapData& target, bool transparent = false);
  BitmapDataRef snapshot(bool transparent = false);

  // The drawing context: "Disposed" while lost, else a description.
  std::string contextDriverInfo() const { return contextLost_ ? "Disposed" : "Software (Cairo)"; }
  bool handleLostContext() const { return handleLostContext_; }
  void setHandleLostContext(bool v) { handleLostContext_ = v; }
  // Simulates losing the context and getting it back: every texture is
  // cleared and its restore callback runs.
  void loseContext() { contextLost_ = true; }
  int restoreContext();

 private:
  classic::StageRef nativeStage_;
  classic::SpriteRef overlay_;
  StageRef stage_;
  DisplayObjectRef root_;
  Rectangle viewPort_;
  bool handleLostContext_ = false;
  bool contextLost_ = false;
};

using SceneGraphRef = std::shared_ptr<SceneGraph>;

}  // namespace platform
