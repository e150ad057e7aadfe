#pragma once
// Vector drawing commands of a Shape or Sprite: fills (everything drawn
// between beginFill and endFill is filled together, even-odd), line styles,
// rectangles, rounded rectangles (one corner ellipse, or a radius per
// corner), ellipses, circles, polygons and pen paths (moveTo, lineTo, curveTo).

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

#include "platform/runtime/Point.h"
#include "platform/runtime/Rectangle.h"

typedef struct _cairo cairo_t;

namespace platform::classic {

class Graphics {
 public:
  void beginFill(uint32_t color, double alpha = 1.0);
  void endFill();
  // thickness < 0 (or NaN) switches lines off.
  void lineStyle(double thickness = -1, uint32_t color = 0, double alpha = 1.0);
  void clear();

  void moveTo(double x, double y);
  void lineTo(double x, double y);
  void curveTo(double controlX, double controlY, double anchorX, double anchorY);
  void drawRect(double x, double y, double width, double height);
  // ellipseHeight NaN: the same as ellipseWidth.
  void drawRoundRect(double x, double y, double width, double height, double ellipseWidth,
                     double ellipseHeight = -1);
  void drawRoundRectComplex(double x, double y, double width, double height, double topLeftRadius,
                            double topRightRadius, double bottomLeftRadius, double bottomRightRadius);
  void drawEllipse(double x, double y, double width, double height);
  void drawCircle(double x, double y, double radius);
  void drawPolygon(const std::vector<Point>& points);

  bool empty() const { return groups_.empty(); }
  // Bounds including half the line thickness.
  Rectangle bounds() const;
  bool hitTest(const Point& p) const;
  void render(cairo_t* cr, double alpha) const;

 private:
  struct Line {
    double thickness = -1;
    uint32_t color = 0;
    double alpha = 1;
  };
  enum class Op { Move, LineTo, Curve, Rect, RoundRect, Ellipse, Close };
  struct Cmd {
    Cmd(Op o, std::initializer_list<double> vals = {}) : op(o) {
      int i = 0;
      for (double d : vals)
        if (i < 8) v[i++] = d;
    }
    Op op;
    double v[8] = {0, 0, 0, 0, 0, 0, 0, 0};  // rounded rectangles: x, y, w, h, tl, tr, bl, br
    Line line;
  };
  struct Group {
    std::optional<uint32_t> fillColor;
    double fillAlpha = 1;
    std::vector<Cmd> cmds;
  };
  Group& current();
  void add(Cmd c);
  static void tracePath(cairo_t* cr, const Group& g, bool forStroke, const Line* only);

  std::vector<Group> groups_;
  Line line_;
  bool filling_ = false;
  Point pen_;
};

}  // namespace platform::classic
