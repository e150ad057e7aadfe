#pragma once
// A desktop window that shows the stage (SDL2, software surfaces, so it also
// runs under SDL's "offscreen" video driver). The stage's full-screen picture
// is scaled down (never up) to fit the display's usable area, keeping its
// proportions. A frame is drawn into the window only when it differs from
// the one shown. Input becomes what a phone would send: the mouse is one
// finger; with Ctrl or Alt held when the button goes down it is two
// fingers, the second mirrored through the stage's centre (dragging pinches
// and turns); typed text and Backspace go to whatever has the keyboard.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/BitmapData.h"
#include "platform/runtime/Point.h"
#include "platform/scene/TouchProcessor.h"

struct SDL_Window;
union SDL_Event;

namespace host {

class StageWindow {
 public:
  class Input {
   public:
    virtual ~Input() = default;
    // Finger samples in stage pixels.
    virtual void touches(const std::vector<platform::TouchSample>& samples) = 0;
    virtual void typed(const std::string& text) = 0;
    virtual void backspace() = 0;
  };

  // Opens the window; throws std::runtime_error when no window can be made.
  static std::unique_ptr<StageWindow> open(const std::string& title, int stageWidth, int stageHeight);
  ~StageWindow();
  StageWindow(const StageWindow&) = delete;
  StageWindow& operator=(const StageWindow&) = delete;

  double scale() const { return scale_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // Window pixels to stage pixels.
  platform::Point toStage(double x, double y) const { return platform::Point(x / scale_, y / scale_); }

  // Draws a stage-sized frame unless it equals the one shown; returns whether it drew.
  bool present(const platform::BitmapData& frame);
  // Draws the frame shown again (the window was uncovered).
  void redraw();
  int framesDrawn() const { return framesDrawn_; }
  // What the window shows now, as a bitmap of the window's size.
  platform::BitmapDataRef windowPixels() const;

  // Handles the events waiting (waiting up to waitMs for the first);
  // returns false once the window was closed.
  bool handleEvents(int waitMs, Input& input);
  // Keeps the display awake or lets it sleep.
  static void keepAwake(bool on);

 private:
  StageWindow(SDL_Window* window, int stageWidth, int stageHeight, double scale);
  void handle(const SDL_Event& e, Input& input);
  void fingers(platform::TouchPhase phase, double wx, double wy, Input& input);

  SDL_Window* window_;
  int stageWidth_, stageHeight_;
  double scale_;
  int width_, height_;
  std::vector<uint8_t> shown_;  // the last frame drawn, stage-sized premultiplied pixels
  platform::BitmapDataRef scaled_;
  int framesDrawn_ = 0;
  bool down_ = false;
  bool twoFingers_ = false;
  bool closed_ = false;
};

}  // namespace host
