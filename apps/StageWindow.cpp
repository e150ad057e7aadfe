/*
 * Shows stage frames in an SDL window and turns SDL events into stage input. present compares a
 * frame with the last one and scales it into scaled_, which redraw copies to the window; an expose
 * event calls redraw alone, with no new scaling. In the other direction handleEvents drains the
 * queue, handle tracks the button, and fingers converts window positions to stage pixels through
 * scale_ before it calls Input.
 */
#include "apps/StageWindow.h"

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace host {

namespace {

void ensureVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw std::runtime_error(std::string("SDL video: ") + SDL_GetError());
}

// Copies the frame's pixels row by row into one packed buffer.
std::vector<uint8_t> packed(const platform::BitmapData& frame) {
  // A bitmap row may be longer than width * 4 bytes. Leaving the padding out keeps it from making
  // two equal frames look different in present.
  const int rowBytes = frame.width() * 4;
  std::vector<uint8_t> out(static_cast<size_t>(rowBytes) * frame.height());
  const uint8_t* src = frame.data();
  for (int y = 0; y < frame.height(); ++y)
    std::memcpy(out.data() + static_cast<size_t>(y) * rowBytes, src + static_cast<size_t>(y) * frame.stride(),
                rowBytes);
  return out;
}

}  // namespace

std::unique_ptr<StageWindow> StageWindow::open(const std::string& title, int stageWidth, int stageHeight) {
  ensureVideo();
  // Starts as the stage's size, so if neither query fills it in, the scale comes out as 1.
  SDL_Rect usable{0, 0, stageWidth, stageHeight};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  double scale = 1;
  // The tighter side decides: a 2000x1500 stage on a usable 1600x750 gives min(1, 0.8, 0.5) = 0.5
  // and a 1000x750 window.
  if (usable.w > 0 && usable.h > 0)
    scale = std::min({1.0, static_cast<double>(usable.w) / stageWidth, static_cast<double>(usable.h) / stageHeight});
  const int w = std::max(1, static_cast<int>(stageWidth * scale));
  const int h = std::max(1, static_cast<int>(stageHeight * scale));
  SDL_Window* window =
      SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_SHOWN);
  if (!window) throw std::runtime_error(std::string("SDL window: ") + SDL_GetError());
  // SDL sends SDL_TEXTINPUT events only while text input is on; the destructor turns it off.
  SDL_StartTextInput();
  return std::unique_ptr<StageWindow>(new StageWindow(window, stageWidth, stageHeight, scale));
}

StageWindow::StageWindow(SDL_Window* window, int stageWidth, int stageHeight, double scale)
    : window_(window), stageWidth_(stageWidth), stageHeight_(stageHeight), scale_(scale) {
  // The window may not have exactly the size asked for, if only through rounding: 1001 stage
  // pixels at 0.5 ask for 500, so the true scale is 500 / 1001. toStage uses this one factor for
  // both axes.
  SDL_GetWindowSize(window_, &width_, &height_);
  scale_ = static_cast<double>(width_) / stageWidth_;
  scaled_ = platform::BitmapData::create(width_, height_, true, 0xFF000000);
}

StageWindow::~StageWindow() {
  SDL_StopTextInput();
  SDL_DestroyWindow(window_);
}

bool StageWindow::present(const platform::BitmapData& frame) {
  std::vector<uint8_t> pixels = packed(frame);
  // An equal frame costs no drawing and leaves framesDrawn_ as it is.
  if (pixels == shown_) return false;
  shown_ = std::move(pixels);
  // Scaled with a smoothing filter into a window-sized picture.
  cairo_t* cr = cairo_create(scaled_->surface());
  // Black goes down first, or see-through parts of the frame would blend with the previous picture
  // still in scaled_.
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  cairo_scale(cr, static_cast<double>(width_) / frame.width(), static_cast<double>(height_) / frame.height());
  cairo_set_source_surface(cr, frame.surface(), 0, 0);
  // The filter belongs to the source pattern, so it must be set after cairo_set_source_surface,
  // which makes a new one.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_destroy(cr);
  scaled_->markDirty();
  redraw();
  ++framesDrawn_;
  return true;
}

void StageWindow::redraw() {
  // cairo may still hold back drawing, and SDL reads the memory directly.
  cairo_surface_flush(scaled_->surface());
  // This surface only wraps scaled_'s pixels, so freeing it below leaves them in place.
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(scaled_->data(), width_, height_, 32, scaled_->stride(),
                                                           SDL_PIXELFORMAT_ARGB8888);
  // SDL owns the window's surface, so it is not freed here. It is asked for each time because a
  // resize makes an older pointer invalid.
  SDL_Surface* target = SDL_GetWindowSurface(window_);
  if (source && target) {
    // Copies the pixels as they are; SDL would otherwise blend a surface that has alpha.
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(source, nullptr, target, nullptr);
    SDL_UpdateWindowSurface(window_);
  }
  if (source) SDL_FreeSurface(source);
}

platform::BitmapDataRef StageWindow::windowPixels() const {
  auto out = platform::BitmapData::create(width_, height_, true, 0xFF000000);
  SDL_Surface* target = SDL_GetWindowSurface(window_);
  // Without a window surface the answer is the opaque black bitmap just made.
  if (!target) return out;
  // Wraps out's own memory, so the blit converts the window's pixel format straight into the
  // result.
  SDL_Surface* copy = SDL_CreateRGBSurfaceWithFormatFrom(out->data(), width_, height_, 32, out->stride(),
                                                         SDL_PIXELFORMAT_ARGB8888);
  if (copy) {
    SDL_SetSurfaceBlendMode(target, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(target, nullptr, copy, nullptr);
    SDL_FreeSurface(copy);
  }
  // The window shows opaque pixels.
  uint8_t* p = out->data();
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) p[static_cast<size_t>(y) * out->stride() + x * 4 + 3] = 0xFF;
  out->markDirty();
  return out;
}

bool StageWindow::handleEvents(int waitMs, Input& input) {
  SDL_Event e;
  // A negative wait becomes 0, since SDL takes -1 as waiting without end.
  if (SDL_WaitEventTimeout(&e, std::max(0, waitMs))) {
    handle(e, input);
    while (SDL_PollEvent(&e)) handle(e, input);
  }
  return !closed_;
}

void StageWindow::handle(const SDL_Event& e, Input& input) {
  switch (e.type) {
    case SDL_QUIT:
      closed_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED && !shown_.empty()) redraw();
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button != SDL_BUTTON_LEFT || down_) break;
      down_ = true;
      // The keys are read only at the press, so letting go of Ctrl during a drag keeps both
      // fingers, and both get their Ended sample.
      twoFingers_ = (SDL_GetModState() & (KMOD_CTRL | KMOD_ALT)) != 0;
      fingers(platform::TouchPhase::Began, e.button.x, e.button.y, input);
      break;
    case SDL_MOUSEMOTION:
      if (down_) fingers(platform::TouchPhase::Moved, e.motion.x, e.motion.y, input);
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT || !down_) break;
      fingers(platform::TouchPhase::Ended, e.button.x, e.button.y, input);
      down_ = false;
      break;
    case SDL_TEXTINPUT:
      input.typed(e.text.text);
      break;
    case SDL_KEYDOWN:
      // Backspace produces no text event, so it is taken from the key press.
      if (e.key.keysym.sym == SDLK_BACKSPACE) input.backspace();
      break;
    default:
      break;
  }
}

void StageWindow::fingers(platform::TouchPhase phase, double wx, double wy, Input& input) {
  const platform::Point p = toStage(wx, wy);
  std::vector<platform::TouchSample> samples = {{0, phase, p.x, p.y}};
  // With a 2000x1500 stage at scale 0.5, the mouse at (300, 200) puts finger 0 at (600, 400) and
  // finger 1 at (1400, 1100).
  if (twoFingers_) samples.push_back({1, phase, stageWidth_ - p.x, stageHeight_ - p.y});
  input.touches(samples);
}

void StageWindow::keepAwake(bool on) {
  if (on)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

}  // namespace host
