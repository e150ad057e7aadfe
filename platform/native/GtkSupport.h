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
};

}  // namespace platform::native
