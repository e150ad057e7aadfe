#pragma once
// GTK for the windows and web views: initialised once, on first need, when
// a display is there. Without one, available() is false and everything
// that shows or loads pages stays off; the view model works regardless.

#include <vector>

namespace platform::native {

class GtkSupport {
 public:
  static bool available();
  // Runs pending GLib work once without blocking; returns whether any ran.
  static bool iterate();
  // Runs the GLib work that is due; when there is none, waits for some at
  // most waitMs (woken by any event source), then runs it.
  static void runFor(int waitMs);
  // The run loop's waiter for a host with a window: one iteration of GLib's
  // main context, blocking until any of its sources (GTK, the web views),
  // one of fds readable, or waitMs (-1: no limit) wakes it.
  static void waitFor(const std::vector<int>& fds, int waitMs);
};

}  // namespace platform::native
