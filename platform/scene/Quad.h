#pragma once
// A solid, coloured four-cornered shape. Corners (vertices) are numbered
// 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right; by default they
// span (0, 0)-(width, height). Moved corners give a distorted quad, drawn as
// the two triangles (0, 1, 2) and (1, 3, 2).

#include <array>
#include <cstdint>

#include "platform/scene/DisplayObject.h"

namespace platform {

class Quad : public DisplayObject {
  PLATFORM_OBJECT(Quad)
 public:
  Quad(double width, double height, uint32_t color = 0xffffff);
  ~Quad() override;

  uint32_t color() const { return color_; }
  virtual void setColor(uint32_t c) { color_ = c & 0xffffff; }

  Point getVertexPosition(int index) const;
  void setVertexPosition(int index, double x, double y);
  // Whether the corners still form the axis-aligned rectangle of (0,0)-(w,h).
  bool isRectangular() const;

  Rectangle getBounds(const DisplayObject* targetSpace) const override;
  void render(Painter& painter, double parentAlpha) override;

 protected:
  // Puts the corners back on the rectangle (0, 0)-(w, h).
  void resetVertices(double w, double h);
  const std::array<Point, 4>& vertices() const { return vertices_; }

 private:
  std::array<Point, 4> vertices_;
  uint32_t color_;
};

using QuadRef = std::shared_ptr<Quad>;

}  // namespace platform
