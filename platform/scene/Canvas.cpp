/*
 * Keeps a list of filled shapes and answers bounds, hit tests and drawing from it. A draw call
 * appends a shape together with the fill in force at that moment, so later fill changes do not
 * recolour it. Shapes stay in the canvas's local space; getBounds converts their points, while
 * render leaves placement to the painter. List order is drawing order, later shapes covering
 * earlier ones.
 */
#include "platform/scene/Canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/scene/Painter.h"

namespace platform {

namespace {
// Even-odd point-in-polygon test.
bool polygonContains(const std::vector<Point>& poly, const Point& p) {
  // Flips for each edge crossed by a ray going towards larger x. For the square (0,0) to (10,10)
  // and the point (5,5), the right edge counts (5 < 10) and the left does not (5 < 0), so one flip
  // gives inside.
  bool inside = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Point &a = poly[i], &b = poly[j];
    // The first test passes only if the edge's ends differ in y, so the division cannot be by
    // zero.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}
}  // namespace

const ClassInfo& Canvas::staticClassInfo() {
  static const ClassInfo info = ClassBuilder<Canvas>("Canvas", &DisplayObject::staticClassInfo()).build();
  return info;
}

Canvas::Canvas() = default;
Canvas::~Canvas() = default;

void Canvas::beginFill(uint32_t color, double alpha) {
  // Drops bits above the low 24: 0xFF336699 is stored as 0x336699, and opacity comes from alpha
  // alone.
  fillColor_ = color & 0xffffff;
  fillAlpha_ = alpha;
}

void Canvas::endFill() {
  // Shapes drawn after this are still filled, in opaque white.
  fillColor_ = 0xffffff;
  fillAlpha_ = 1.0;
}

void Canvas::drawRectangle(double x, double y, double width, double height) {
  shapes_.push_back({Kind::Rectangle, {{x, y}, {width, height}}, fillColor_, fillAlpha_});
}

void Canvas::drawCircle(double x, double y, double radius) {
  // Stored as its enclosing box: centre (10,10) with radius 5 becomes corner (5,5) and size
  // (10,10).
  shapes_.push_back(
      {Kind::Ellipse, {{x - radius, y - radius}, {2 * radius, 2 * radius}}, fillColor_, fillAlpha_});
}

void Canvas::drawEllipse(double x, double y, double width, double height) {
  shapes_.push_back({Kind::Ellipse, {{x, y}, {width, height}}, fillColor_, fillAlpha_});
}

void Canvas::drawPolygon(const std::vector<Point>& points) {
  // Besides having no area, a shorter list would break render, which reads the first point
  // unconditionally.
  if (points.size() < 3) return;
  shapes_.push_back({Kind::Polygon, points, fillColor_, fillAlpha_});
}

void Canvas::clear() {
  shapes_.clear();
}

std::vector<Point> Canvas::outline(const Shape& s) {
  switch (s.kind) {
    case Kind::Rectangle: {
      const Point &o = s.points[0], &sz = s.points[1];
      return {o, {o.x + sz.x, o.y}, {o.x + sz.x, o.y + sz.y}, {o.x, o.y + sz.y}};
    }
    case Kind::Ellipse: {
      const Point &o = s.points[0], &sz = s.points[1];
      std::vector<Point> pts;
      // Being a multiple of 4, this puts points on the four extremes (i = 0, 16, 32, 48), so an
      // unrotated ellipse gets its full box.
      constexpr int n = 64;
      for (int i = 0; i < n; ++i) {
        double t = 2 * std::numbers::pi * i / n;
        pts.push_back({o.x + sz.x / 2 * (1 + std::cos(t)), o.y + sz.y / 2 * (1 + std::sin(t))});
      }
      return pts;
    }
    case Kind::Polygon:
      return s.points;
  }
  return {};
}

Rectangle Canvas::getBounds(const DisplayObject* targetSpace) const {
  if (shapes_.empty()) return DisplayObject::getBounds(targetSpace);
  std::vector<Point> all;
  for (const auto& s : shapes_) {
    auto pts = outline(s);
    all.insert(all.end(), pts.begin(), pts.end());
  }
  // Transforming the points before boxing them gives a tighter result under rotation than
  // transforming a local box.
  return getTransformationMatrix(targetSpace).boundsOf(all);
}

DisplayObject* Canvas::hitTest(const Point& localPoint, bool forTouch) {
  if (forTouch && (!visible() || !touchable())) return nullptr;
  if (mask() && !hitTestMask(localPoint)) return nullptr;
  // The fill's alpha is not consulted, so a fully transparent shape can still be hit.
  for (const auto& s : shapes_) {
    if (s.kind == Kind::Rectangle) {
      if (Rectangle(s.points[0].x, s.points[0].y, s.points[1].x, s.points[1].y).containsPoint(localPoint))
        return this;
    } else if (s.kind == Kind::Ellipse) {
      double rx = s.points[1].x / 2, ry = s.points[1].y / 2;
      if (rx <= 0 || ry <= 0) continue;
      // Scales the ellipse to a unit circle: in a 20 by 10 box at (0,0), the point (15,5) gives dx
      // 0.5 and dy 0, and 0.25 is within 1.
      double dx = (localPoint.x - s.points[0].x - rx) / rx, dy = (localPoint.y - s.points[0].y - ry) / ry;
      if (dx * dx + dy * dy <= 1) return this;
    } else if (polygonContains(s.points, localPoint)) {
      return this;
    }
  }
  return nullptr;
}

void Canvas::render(Painter& painter, double parentAlpha) {
  if (shapes_.empty()) return;
  double a = parentAlpha * alpha();
  // The callback owns a copy of the shapes, so it does not depend on this canvas when it runs.
  painter.drawVector([shapes = shapes_, a](cairo_t* cr) {
    for (const auto& s : shapes) {
      cairo_new_path(cr);
      if (s.kind == Kind::Rectangle) {
        cairo_rectangle(cr, s.points[0].x, s.points[0].y, s.points[1].x, s.points[1].y);
      } else if (s.kind == Kind::Ellipse) {
        // A zero scale would put the cairo context into an error state and stop later drawing.
        if (s.points[1].x <= 0 || s.points[1].y <= 0) continue;
        cairo_save(cr);
        cairo_translate(cr, s.points[0].x + s.points[1].x / 2, s.points[0].y + s.points[1].y / 2);
        cairo_scale(cr, s.points[1].x / 2, s.points[1].y / 2);
        cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
        // The path survives the restore, so the fill below runs with the earlier transform back in
        // place.
        cairo_restore(cr);
      } else {
        cairo_move_to(cr, s.points[0].x, s.points[0].y);
        for (size_t i = 1; i < s.points.size(); ++i) cairo_line_to(cr, s.points[i].x, s.points[i].y);
        cairo_close_path(cr);
      }
      cairo_set_source_rgba(cr, ((s.color >> 16) & 0xff) / 255.0, ((s.color >> 8) & 0xff) / 255.0,
                            (s.color & 0xff) / 255.0, s.alpha * a);
      // Matches polygonContains: where a polygon overlaps itself, the unpainted holes are also not
      // hit.
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
      cairo_fill(cr);
    }
  });
}

}  // namespace platform
