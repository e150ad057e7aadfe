#pragma once
// The root of the scene graph: its size in points and background colour. It
// keeps a frame handler on the main run loop, bound to it: on every frame tick it sends
// "enterFrame" (data: passed seconds, a number) to every listening object
// under it, in the order in which they came under the stage (the stage
// first; an object that leaves and comes back rejoins at the end), with the
// list of receivers fixed before the first delivery: an object that leaves
// the stage during the frame gets no "enterFrame", one that arrives (or
// leaves and comes back) waits for the next frame; then it runs the
// after-frame hooks (rendering to a window or bitmap) the same way.
// Touches come in through touchProcessor() in stage coordinates.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "platform/core/RunLoop.h"
#include "platform/runtime/BitmapData.h"
#include "platform/scene/DisplayObjectContainer.h"
#include "platform/scene/TouchProcessor.h"

namespace platform {

class Stage : public DisplayObjectContainer {
  PLATFORM_OBJECT(Stage)
 public:
  Stage(double width, double height, uint32_t color = 0x000000);
  ~Stage() override;

  double stageWidth() const { return stageWidth_; }
  void setStageWidth(double w) { stageWidth_ = w; }
  double stageHeight() const { return stageHeight_; }
  void setStageHeight(double h) { stageHeight_ = h; }
  uint32_t color() const { return color_; }
  void setColor(uint32_t c) { color_ = c & 0xffffff; }

  // Frame ticks from the main run loop. They start with start(), or by
  // themselves once a shared_ptr owns the stage and something joins it (an
  // object comes under it, an after-frame hook is added), unless stop() was
  // called; a scene graph starts its stage at once.
  void start();
  void stop();
  bool isStarted() const { return frameHandler_ != 0; }
  // One frame: "enterFrame" with the passed time, then the after-frame hooks.
  void advanceTime(double passedSeconds);
  using FrameHook = std::function<void()>;
  uint64_t addAfterFrameHook(FrameHook hook);
  void removeAfterFrameHook(uint64_t id);

  TouchProcessor& touchProcessor() { return touches_; }

  // The pixel size the stage is drawn at (the viewport's size; the stage size until set).
  int backBufferWidth() const;
  int backBufferHeight() const;
  void setBackBufferSize(int width, int height);
  // Draws the whole stage at back-buffer size into destination (a new
  // bitmap of the back-buffer size when null), over transparency or over the
  // stage colour; returns the bitmap.
  BitmapDataRef drawToBitmapData(BitmapDataRef destination = nullptr, bool transparent = true);
  // Draws the stage's content onto a context set to stage coordinates.
  void renderContent(cairo_t* cr, bool transparent);

  // Anything inside the stage area hits: a child, or else the stage itself.
  DisplayObject* hitTest(const Point& localPoint, bool forTouch = false) override;

  // Objects under the stage, in arrival order (diagnostics and tests).
  std::vector<DisplayObject*> arrivalOrder() const;

 private:
  friend class DisplayObjectContainer;
  void enterStage(const std::vector<DisplayObjectRef>& subtree);
  void startUnlessStopped();
  void onFrame(double passedMs);
  void leaveStage(const std::vector<DisplayObjectRef>& subtree);

  double stageWidth_;
  double stageHeight_;
  uint32_t color_;
  int backBufferWidth_ = 0;
  int backBufferHeight_ = 0;
  RunLoop::Id frameHandler_ = 0;
  bool stopped_ = false;  // stop() was called: no starting by itself
  uint64_t nextSeq_ = 0;
  std::map<uint64_t, DisplayObject*> arrivals_;
  uint64_t nextHookId_ = 1;
  std::map<uint64_t, FrameHook> hooks_;
  TouchProcessor touches_;
};

using StageRef = std::shared_ptr<Stage>;

}  // namespace platform
