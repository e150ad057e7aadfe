#pragma once
// Paints the phone's status bar over the top of a window of the given width
// in points: signal dots at the left, the time in the middle and the
// battery at the right, in black (dark content) or white (light content),
// on no background of its own (the screen's strip shows through). Nothing
// while the status bar is hidden.

typedef struct _cairo cairo_t;

namespace platform::native {

class StatusBarPainter {
 public:
  static void paint(cairo_t* cr, double width);
};

}  // namespace platform::native
