/*
 * Records drawing calls as commands and replays them as cairo paths to draw, measure or hit test.
 * Commands sit in groups, each with one fill or none, and every command carries the line style in
 * force when it was added. Replay therefore fills a group as a whole but strokes it once per
 * style. The pen position outlives group changes, so a path can continue across beginFill.
 */
#include "platform/scene/classic/Graphics.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::classic {

namespace {
// Unpacks 0xRRGGBB into cairo's 0 to 1 range: 0xff8000 gives 1.0, about 0.5 and 0.
void setColor(cairo_t* cr, uint32_t c, double a) {
  cairo_set_source_rgba(cr, ((c >> 16) & 0xff) / 255.0, ((c >> 8) & 0xff) / 255.0, (c & 0xff) / 255.0, a);
}

// Runs clockwise from the top right corner; cairo_arc adds the straight edges by joining each arc
// to the previous one. Radii are capped at half the shorter side, so a 100 by 20 box limits a
// radius of 30 to 10.
void roundRectPath(cairo_t* cr, double x, double y, double w, double h, double tl, double tr, double bl,
                   double br) {
  auto clampR = [&](double r) { return std::clamp(r, 0.0, std::min(w, h) / 2); };
  tl = clampR(tl);
  tr = clampR(tr);
  bl = clampR(bl);
  br = clampR(br);
  const double pi = std::numbers::pi;
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - tr, y + tr, tr, -pi / 2, 0);
  cairo_arc(cr, x + w - br, y + h - br, br, 0, pi / 2);
  cairo_arc(cr, x + bl, y + h - bl, bl, pi / 2, pi);
  cairo_arc(cr, x + tl, y + tl, tl, pi, 3 * pi / 2);
  cairo_close_path(cr);
}

// One pixel is enough because this context only answers path queries. It is shared, so users reset
// the path before tracing and again when done.
cairo_t* scratch() {
  static cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  static cairo_t* cr = cairo_create(surface);
  return cr;
}
}  // namespace

Graphics::Group& Graphics::current() {
  if (groups_.empty()) groups_.emplace_back();
  return groups_.back();
}

// Copies the current style into the command, so a later lineStyle call leaves earlier drawing
// unchanged.
void Graphics::add(Cmd c) {
  c.line = line_;
  current().cmds.push_back(c);
}

void Graphics::beginFill(uint32_t color, double alpha) {
  // Closes a fill still open, so consecutive beginFill calls give separate groups.
  endFill();
  Group g;
  g.fillColor = color & 0xffffff;
  g.fillAlpha = alpha;
  groups_.push_back(g);
  filling_ = true;
}

void Graphics::endFill() {
  if (filling_ && !groups_.empty()) {
    // Appended without add(), so it keeps the default thickness of -1 and is not stroked.
    groups_.back().cmds.push_back({Op::Close});
    groups_.emplace_back();  // later drawing is not filled
  }
  filling_ = false;
}

void Graphics::lineStyle(double thickness, uint32_t color, double alpha) {
  // NaN must become -1 here: it would pass the "thickness < 0" tests and never equal itself when
  // styles are matched. Zero stays valid and means a hairline.
  line_.thickness = std::isnan(thickness) ? -1 : thickness;
  line_.color = color & 0xffffff;
  line_.alpha = alpha;
}

void Graphics::clear() {
  groups_.clear();
  line_ = Line();
  filling_ = false;
  pen_ = Point();
}

void Graphics::moveTo(double x, double y) {
  add({Op::Move, {x, y}});
  pen_ = {x, y};
}

void Graphics::lineTo(double x, double y) {
  // A fresh group has no current point, so it starts at the pen: after moveTo(10, 10) and
  // beginFill, lineTo(20, 10) still begins at 10, 10.
  if (current().cmds.empty()) add({Op::Move, {pen_.x, pen_.y}});
  add({Op::LineTo, {x, y}});
  pen_ = {x, y};
}

void Graphics::curveTo(double cx, double cy, double ax, double ay) {
  if (current().cmds.empty()) add({Op::Move, {pen_.x, pen_.y}});
  // Quadratic to cubic control points.
  Point p0 = pen_;
  // Each cubic control point lies two thirds of the way from an end point to the quadratic one.
  // From 0, 0 with control 30, 30 and anchor 60, 0 they are 20, 20 and 40, 20.
  add({Op::Curve,
       {p0.x + 2.0 / 3 * (cx - p0.x), p0.y + 2.0 / 3 * (cy - p0.y), ax + 2.0 / 3 * (cx - ax),
        ay + 2.0 / 3 * (cy - ay), ax, ay}});
  pen_ = {ax, ay};
}

void Graphics::drawRect(double x, double y, double w, double h) {
  add({Op::Rect, {x, y, w, h}});
}

void Graphics::drawRoundRect(double x, double y, double w, double h, double ew, double eh) {
  // The negated test catches NaN as well as negative values, including the default of -1. With ew
  // 20 and no eh the radius is 10; with eh 10 it is 5.
  if (!(eh >= 0)) eh = ew;
  double r = std::min(ew, eh) / 2;
  add({Op::RoundRect, {x, y, w, h, r, r, r, r}});
}

void Graphics::drawRoundRectComplex(double x, double y, double w, double h, double tl, double tr, double bl,
                                    double br) {
  add({Op::RoundRect, {x, y, w, h, tl, tr, bl, br}});
}

void Graphics::drawEllipse(double x, double y, double w, double h) {
  add({Op::Ellipse, {x, y, w, h}});
}

void Graphics::drawCircle(double x, double y, double r) {
  drawEllipse(x - r, y - r, 2 * r, 2 * r);
}

void Graphics::drawPolygon(const std::vector<Point>& points) {
  if (points.empty()) return;
  moveTo(points[0].x, points[0].y);
  for (size_t i = 1; i < points.size(); ++i) lineTo(points[i].x, points[i].y);
  // Returns to the first point explicitly, because strokes ignore Close and would lack the last
  // edge.
  lineTo(points[0].x, points[0].y);
}

// Appends the group's commands to the caller's path, which the caller must have cleared. With only
// set, commands of other line styles are left out.
void Graphics::tracePath(cairo_t* cr, const Group& g, bool forStroke, const Line* only) {
  const auto& c = g.cmds;
  for (size_t i = 0; i < c.size(); ++i) {
    const Cmd& cmd = c[i];
    if (only && !(cmd.line.thickness == only->thickness && cmd.line.color == only->color &&
                  cmd.line.alpha == only->alpha))
      continue;
    const double* v = cmd.v;
    switch (cmd.op) {
      case Op::Move:
        cairo_move_to(cr, v[0], v[1]);
        break;
      case Op::LineTo:
        // The style filter may have dropped the preceding move. After moveTo(5, 5), lineStyle(2),
        // lineTo(9, 5), the line still starts at 5, 5, read from the command before it.
        if (!cairo_has_current_point(cr))
          cairo_move_to(cr, i > 0 ? c[i - 1].v[0] : 0, i > 0 ? c[i - 1].v[1] : 0);
        cairo_line_to(cr, v[0], v[1]);
        break;
      case Op::Curve:
        if (!cairo_has_current_point(cr)) cairo_move_to(cr, 0, 0);
        cairo_curve_to(cr, v[0], v[1], v[2], v[3], v[4], v[5]);
        break;
      case Op::Rect:
        cairo_new_sub_path(cr);
        cairo_rectangle(cr, v[0], v[1], v[2], v[3]);
        break;
      case Op::RoundRect:
        roundRectPath(cr, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
        break;
      case Op::Ellipse:
        // A zero scale would put the cairo context into a lasting error state.
        if (v[2] > 0 && v[3] > 0) {
          cairo_new_sub_path(cr);
          cairo_save(cr);
          cairo_translate(cr, v[0] + v[2] / 2, v[1] + v[3] / 2);
          cairo_scale(cr, v[2] / 2, v[3] / 2);
          cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
          // The path survives the restore, while the scale does not, so a later stroke keeps an
          // even width.
          cairo_restore(cr);
          cairo_close_path(cr);
        }
        break;
      case Op::Close:
        // An open outline is filled as if closed but stroked only where it was drawn.
        if (!forStroke) cairo_close_path(cr);
        break;
    }
  }
}

Rectangle Graphics::bounds() const {
  cairo_t* cr = scratch();
  // Inverted limits let the first real box replace them; if none does, x2 stays below x1 and the
  // result is an empty rectangle.
  double x1 = 1e300, y1 = 1e300, x2 = -1e300, y2 = -1e300;
  for (const auto& g : groups_) {
    if (g.cmds.empty()) continue;
    cairo_new_path(cr);
    tracePath(cr, g, false, nullptr);
    double a, b, c, d;
    cairo_path_extents(cr, &a, &b, &c, &d);
    // One nonzero extent is enough, so a horizontal line counts. The widest line pads the whole
    // group: a 20 by 10 rectangle at 0, 0 with thickness 4 gives -2, -2, 24, 14.
    if (c > a || d > b) {
      double pad = 0;
      for (const auto& cmd : g.cmds)
        pad = std::max(pad, cmd.line.thickness > 0 ? cmd.line.thickness / 2 : 0.0);
      x1 = std::min(x1, a - pad);
      y1 = std::min(y1, b - pad);
      x2 = std::max(x2, c + pad);
      y2 = std::max(y2, d + pad);
    }
  }
  cairo_new_path(cr);
  if (x2 < x1) return Rectangle();
  return Rectangle(x1, y1, x2 - x1, y2 - y1);
}

bool Graphics::hitTest(const Point& p) const {
  cairo_t* cr = scratch();
  bool hit = false;
  for (const auto& g : groups_) {
    if (g.cmds.empty()) continue;
    cairo_new_path(cr);
    tracePath(cr, g, false, nullptr);
    // Tests whether a fill is set, not its value, so black fills count too.
    if (g.fillColor) {
      // Same rule as render, so a hole made by overlapping shapes is not hit.
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
      if (cairo_in_fill(cr, p.x, p.y)) hit = true;
    }
    for (const auto& cmd : g.cmds) {
      if (hit) break;
      if (cmd.line.thickness < 0) continue;
      cairo_new_path(cr);
      tracePath(cr, g, true, &cmd.line);
      // Matches the minimum width used for drawing, so hairlines can be hit.
      cairo_set_line_width(cr, std::max(1.0, cmd.line.thickness));
      if (cairo_in_stroke(cr, p.x, p.y)) hit = true;
    }
    if (hit) break;
  }
  cairo_new_path(cr);
  return hit;
}

// Draws groups in order, each fill beneath its own strokes. The given alpha multiplies the
// recorded one: 0.5 times 0.5 paints at 0.25.
void Graphics::render(cairo_t* cr, double alpha) const {
  cairo_save(cr);
  for (const auto& g : groups_) {
    if (g.cmds.empty()) continue;
    if (g.fillColor) {
      cairo_new_path(cr);
      tracePath(cr, g, false, nullptr);
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
      setColor(cr, *g.fillColor, g.fillAlpha * alpha);
      cairo_fill(cr);
    }
    // Strokes, one pass per distinct line style.
    std::vector<Line> styles;
    // Styles are gathered in order of first use, so strokes of a later style cover earlier ones.
    for (const auto& cmd : g.cmds) {
      if (cmd.line.thickness < 0 || cmd.op == Op::Close) continue;
      bool seen = std::any_of(styles.begin(), styles.end(), [&](const Line& l) {
        return l.thickness == cmd.line.thickness && l.color == cmd.line.color && l.alpha == cmd.line.alpha;
      });
      if (!seen) styles.push_back(cmd.line);
    }
    for (const auto& l : styles) {
      cairo_new_path(cr);
      tracePath(cr, g, true, &l);
      cairo_set_line_width(cr, std::max(1.0, l.thickness));  // hairlines draw one pixel wide
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      setColor(cr, l.color, l.alpha * alpha);
      cairo_stroke(cr);
    }
  }
  cairo_restore(cr);
}

}  // namespace platform::classic
