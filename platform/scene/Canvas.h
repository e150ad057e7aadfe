#pragma once
// Vector shapes filled with solid colours: rectangles, circles, ellipses and
// polygons, each taking the fill set by the last beginFill. Bounds and hit
// tests follow the shapes themselves.

#include <cstdint>
#include <vector>

#include "platform/scene/DisplayObject.h"

namespace platform {

class Canvas : public DisplayObject {
  PLATFORM_OBJECT(Canvas)
 public:
  Canvas();
  ~Canvas() override;

  void beginFill(uint32_t color = 0xffffff, double alpha = 1.0);
  void endFill();
  void drawRectangle(double x, double y, double width, double height);
  void drawCircle(double x, double y, double radius);
  void drawEllipse(double x, double y, double width, double height);
  void drawPolygon(const std::vector<Point>& points);
  void clear();
  size_t numShapes() const { return shapes_.size(); }

  Rectangle getBounds(const DisplayObject* targetSpace) const override;
  DisplayObject* hitTest(const Point& localPoint, bool forTouch = false) override;
  void render(Painter& painter, double parentAlpha) override;

 private:
  enum class Kind { Rectangle, Ellipse, Polygon };
  struct Shape {
    Kind kind;
    std::vector<Point> points;  // rectangle/ellipse: top-left and size; polygon: corners
    uint32_t color;
    double alpha;
  };
  // Corners of a shape (ellipses as a fine polygon), for bounds and hits.
  static std::vector<Point> outline(const Shape& s);

  std::vector<Shape> shapes_;
  uint32_t fillColor_ = 0xffffff;
  double fillAlpha_ = 1.0;
};

using CanvasRef = std::shared_ptr<Canvas>;

}  // namespace platform
