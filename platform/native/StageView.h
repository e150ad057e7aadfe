#pragma once
// The stage shown as a view among the others: its full-screen frame (the
// stage's bitmap, in stage pixels) drawn scaled into the view's bounds.
// Fingers on the view become stage touches in stage pixels; a finger put
// down with the two-finger modifier (Touch::mirrored) brings a second
// finger mirrored through the stage's centre, so dragging pinches and
// turns. Once touched, the view is the window's focused view and typed
// text and backspace go to the stage's input.
// The view keeps one stage-sized picture (4 MB at 750 x 1334): a frame is
// drawn straight into it, and it is let go while no screen shows the stage
// (black until the next frame).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/native/View.h"
#include "platform/runtime/BitmapData.h"
#include "platform/scene/TouchProcessor.h"

namespace platform::native {

class StageView : public View {
 public:
  class Input {
   public:
    virtual ~Input() = default;
    virtual void touches(const std::vector<platform::TouchSample>& samples) = 0;
    virtual void typed(const std::string& text) = 0;
    virtual void backspace() = 0;
  };

  StageView(Rect frame, int stageWidth, int stageHeight);

  void setInput(std::weak_ptr<Input> input) { input_ = std::move(input); }
  // Shows a new frame (stage-sized); copies its pixels.
  void present(const platform::BitmapData& frame);
  // Shows a new frame drawn into the view's own picture (no copy): draw
  // paints every pixel of the stage-sized bitmap it is given.
  void presentDrawn(const std::function<void(platform::BitmapData&)>& draw);
  // Lets the picture go; the view is black until the next frame.
  void releasePicture();
  const platform::BitmapDataRef& picture() const { return picture_; }
  int framesPresented() const { return presented_; }
  // View points to stage pixels.
  platform::Point toStage(Point p) const;

  void touchesBegan(const Touch& touch) override;
  void touchesMoved(const Touch& touch) override;
  void touchesEnded(const Touch& touch) override;
  void touchesCancelled(const Touch& touch) override;
  bool acceptsText() const override { return true; }
  void insertText(const std::string& text) override;
  void deleteBackward() override;
  void drawContent(cairo_t* cr, Size size) const override;

 private:
  void fingers(platform::TouchPhase phase, const Touch& touch);

  int stageWidth_, stageHeight_;
  platform::BitmapDataRef picture_;
  int presented_ = 0;
  bool twoFingers_ = false;
  std::weak_ptr<Input> input_;
};

}  // namespace platform::native
