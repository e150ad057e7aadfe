#pragma once
// GTK for the windows and web views: initialised once, on first need, when
// a display is there. Without one, available() is false and everything
// that shows or loads pages stays off; the view model works regardless.

namespace platform::native {

class GtkSupport {
 public:
  static bool available();
  // Runs pending GLib work once without blocking; returns whether any ran.
  static bool iterate();
  // Runs the GLib work that is due; when there is none, waits for some at
  // most waitMs (woken by any event source), then runs it.
  static void runFor(int waitMs);
};

}  // namespace platform::native
