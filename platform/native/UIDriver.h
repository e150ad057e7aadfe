#pragma once
// Drives a window as a person's finger and keyboard would, and reads the
// screen back, for tests and the host's command line. Taps, double taps and
// pans become touches of the window (in points); typing goes to the focused
// field; an alert is answered by tapping its button. waitUntil pumps the
// run loop and the GLib main context (where web views do their work) until
// the condition holds or the deadline of wall time passes, waking at least
// every 10 ms and never sleeping blindly. A manual clock does not move while
// it waits: a test moves it itself.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/native/Window.h"

namespace platform::native {

class UIDriver {
 public:
  explicit UIDriver(std::shared_ptr<Window> window) : window_(std::move(window)) {}

  void tap(Point p);
  void doubleTap(Point p);
  // Taps the middle of the view (in window coordinates).
  void tap(const View& view);
  void pan(Point from, Point to, int steps = 8);
  void type(const std::string& text);
  void backspace();
  void pressReturn();
  // Taps the visible alert's button; false when there is no alert or no such button.
  bool answerAlert(int buttonIndex);
  bool answerAlert(const std::string& buttonTitle);

  bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline);

  // Reading back.
  ViewControllerRef topViewController() const { return window_->topViewController(); }
  // Every visible view's own text, in drawing order.
  std::vector<std::string> visibleTexts() const;
  // The first visible view (drawing order, topmost last) whose text is `text`.
  ViewRef findByText(const std::string& text) const;
  // One line per visible view: its class, frame in window points and text.
  std::string describe() const;

 private:
  std::shared_ptr<Window> window_;
};

}  // namespace platform::native
