#pragma once
// The one painting path of the phone UI, used for pictures and for the
// window alike: a view at its presented frame in its superview's
// coordinates, faded by its presented alpha, its background filled (with
// rounded corners), its own content drawn, then its subviews in order,
// moved by the bounds' origin and clipped to the bounds when the view
// clips; a view carrying a quarter turn is drawn in its bounds turned about
// its frame's centre. Hidden views and views at alpha 0.01 or below are
// skipped. A window's screen is drawn as the window is presented (turned
// to the interface's orientation).

#include "platform/native/View.h"
#include "platform/native/Window.h"

typedef struct _cairo cairo_t;

namespace platform::native {

class ViewPainter {
 public:
  // Paints view (and its subviews) with the current transform being its
  // superview's coordinates.
  static void paint(cairo_t* cr, const View& view);
  // Paints view as the whole picture: its own coordinates at the origin.
  static void paintRoot(cairo_t* cr, const View& view);
  // Paints, of root's tree, only the views that come after `marker` (and
  // its subviews) in painting order: what lies above it.
  static void paintRootAbove(cairo_t* cr, const View& root, const View& marker);
  // paintRoot and paintRootAbove of a window, in its presented points.
  static void paintScreen(cairo_t* cr, const Window& window);
  static void paintScreenAbove(cairo_t* cr, const Window& window, const View& marker);

 private:
  static void paintContent(cairo_t* cr, const View& view, double alpha);
  static void paintAbove(cairo_t* cr, const View& view, const View& marker, bool& passed, bool isRoot);
  static void roundedRect(cairo_t* cr, double w, double h, double r);
  // From a box of size `from` turned about its centre to the turned box at the origin.
  static void turnInto(cairo_t* cr, QuarterTurn turn, Size from);
  // From the superview's coordinates to the view's unscrolled bounds.
  static void enter(cairo_t* cr, const View& view);
};

}  // namespace platform::native
