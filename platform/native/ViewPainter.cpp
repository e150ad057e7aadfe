/*
 * Paints a view tree with cairo by moving from the superview's coordinates into each view's own,
 * then drawing background, content and subviews in that order. paint() and paintContent() call
 * each other down the tree. paintAbove() walks the same tree but draws nothing until it has met
 * the marker, then hands later views to paint(). Paired saves and restores keep a view's transform
 * and clip from reaching its siblings.
 */
#include "platform/native/ViewPainter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace platform::native {

void ViewPainter::roundedRect(cairo_t* cr, double w, double h, double r) {
  // A radius above half the shorter side would make the corner arcs overlap: a 100 by 20 box with
  // radius 30 uses 10.
  r = std::min({r, w / 2, h / 2});
  if (r <= 0) {
    cairo_rectangle(cr, 0, 0, w, h);
    return;
  }
  cairo_new_sub_path(cr);
  cairo_arc(cr, w - r, r, r, -M_PI / 2, 0);
  cairo_arc(cr, w - r, h - r, r, 0, M_PI / 2);
  cairo_arc(cr, r, h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, r, r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void ViewPainter::turnInto(cairo_t* cr, QuarterTurn turn, Size from) {
  if (turn.isIdentity()) return;
  const Size to = turn.apply(from);
  // Read from the last call up: move the box's centre to the origin, turn it, then put it at the
  // turned box's centre. A 100 by 50 box turned on its side is centred at (25, 50).
  cairo_translate(cr, to.width / 2, to.height / 2);
  cairo_rotate(cr, turn.radians());
  cairo_translate(cr, -from.width / 2, -from.height / 2);
}

void ViewPainter::enter(cairo_t* cr, const View& view) {
  const Rect f = view.presentationFrame();
  cairo_translate(cr, f.x, f.y);
  turnInto(cr, view.turn(), view.presentationBoundsSize());
}

void ViewPainter::paint(cairo_t* cr, const View& view) {
  if (view.isHidden()) return;
  const double alpha = view.presentationAlpha();
  if (alpha <= 0.01) return;
  cairo_save(cr);
  enter(cr, view);
  paintContent(cr, view, alpha);
  cairo_restore(cr);
}

void ViewPainter::paintRoot(cairo_t* cr, const View& view) {
  if (view.isHidden()) return;
  cairo_save(cr);
  paintContent(cr, view, view.presentationAlpha());
  cairo_restore(cr);
}

void ViewPainter::paintContent(cairo_t* cr, const View& view, double alpha) {
  const Size f = view.presentationBoundsSize();
  const bool faded = alpha < 1;
  // The whole subtree is drawn opaque into a group and faded once at the end, so overlapping
  // subviews don't show through each other.
  if (faded) cairo_push_group(cr);
  if (view.clipsToBounds()) {
    roundedRect(cr, f.width, f.height, view.cornerRadius());
    cairo_clip(cr);
  }
  const Color bg = view.backgroundColor();
  if (!bg.isClear()) {
    cairo_set_source_rgba(cr, bg.red, bg.green, bg.blue, bg.alpha);
    roundedRect(cr, f.width, f.height, view.cornerRadius());
    cairo_fill(cr);
  }
  // Keeps whatever drawContent() does to the cairo state away from the subviews.
  cairo_save(cr);
  view.drawContent(cr, f);
  cairo_restore(cr);
  const Rect b = view.bounds();
  // Comes after background and content, so only the subviews scroll: a bounds origin of y = 100
  // moves them up by 100.
  cairo_translate(cr, -b.x, -b.y);
  for (const auto& sub : view.subviews()) paint(cr, *sub);
  if (faded) {
    // Popping the group also undoes the clip and translation set since the push.
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
  }
}

void ViewPainter::paintRootAbove(cairo_t* cr, const View& root, const View& marker) {
  bool passed = false;
  cairo_save(cr);
  paintAbove(cr, root, marker, passed, true);
  cairo_restore(cr);
}

// One passed flag is shared by the whole recursion. Once the marker is met deep in the tree, the
// later siblings at each level on the way back up are painted whole.
void ViewPainter::paintAbove(cairo_t* cr, const View& view, const View& marker, bool& passed, bool isRoot) {
  if (passed) {
    if (isRoot)
      paintRoot(cr, view);
    else
      paint(cr, view);
    return;
  }
  // Returns without drawing, which leaves out the marker's subviews as well.
  if (&view == &marker) {
    passed = true;
    return;
  }
  if (view.isHidden() || view.presentationAlpha() <= 0.01) return;
  // Not yet above the marker: only the way down to the later views.
  const Size f = view.presentationBoundsSize();
  cairo_save(cr);
  // The root is drawn in its own coordinates, as in paintRoot(), so its frame is not applied.
  if (!isRoot) enter(cr, view);
  if (view.clipsToBounds()) {
    roundedRect(cr, f.width, f.height, view.cornerRadius());
    cairo_clip(cr);
  }
  const Rect b = view.bounds();
  cairo_translate(cr, -b.x, -b.y);
  for (const auto& sub : view.subviews()) paintAbove(cr, *sub, marker, passed, false);
  cairo_restore(cr);
}

void ViewPainter::paintScreen(cairo_t* cr, const Window& window) {
  cairo_save(cr);
  turnInto(cr, window.presentationTurn(), window.frame().size());
  paintRoot(cr, window);
  cairo_restore(cr);
}

void ViewPainter::paintScreenAbove(cairo_t* cr, const Window& window, const View& marker) {
  cairo_save(cr);
  turnInto(cr, window.presentationTurn(), window.frame().size());
  paintRootAbove(cr, window, marker);
  cairo_restore(cr);
}

}  // namespace platform::native
