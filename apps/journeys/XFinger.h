#pragma once
// A person's finger and eyes on the host's window, through the X server:
// finds the top-level window titled "animora" on $DISPLAY and moves the real
// pointer over it with XTest (a touch is button down, motion, button up;
// a drag moves in small steps), types with real key events, and reads the
// window's picture back from the server. Points are the window's own
// coordinates (the window shows the phone's points one to one, or scaled
// down to fit: scale() says how).

#include <chrono>
#include <memory>
#include <string>

#include "platform/runtime/BitmapData.h"

typedef struct _XDisplay Display;

namespace journeys {

class XFinger {
 public:
  // Opens $DISPLAY; throws std::runtime_error without one or without XTest.
  explicit XFinger(double pointsWide);
  ~XFinger();
  XFinger(const XFinger&) = delete;
  XFinger& operator=(const XFinger&) = delete;

  // Waits until the window is mapped; false after `bound`.
  bool findWindow(std::chrono::milliseconds bound = std::chrono::milliseconds(60000));
  double scale() const { return scale_; }

  void tap(double x, double y);
  void drag(double x, double y, double toX, double toY, int steps = 12);
  // Presses down at (x, y) and keeps the button down / lets it go there.
  void press(double x, double y);
  void moveTo(double x, double y);
  void release();
  // Types ASCII text with key events (the window must have the focus).
  void type(const std::string& text);
  // Asks the window to close, as its close button would (WM_DELETE_WINDOW).
  void closeWindow();
  // The window's picture as the server shows it.
  platform::BitmapDataRef capture() const;

 private:
  void movePointer(double x, double y);
  void sync();

  Display* display_ = nullptr;
  unsigned long window_ = 0;
  int originX_ = 0, originY_ = 0, width_ = 0, height_ = 0;
  double pointsWide_;
  double scale_ = 1;
};

}  // namespace journeys
