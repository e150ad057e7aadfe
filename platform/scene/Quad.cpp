/*
 * Holds four corner points and one 24-bit colour, and hands them to the painter as a filled quad.
 * Bounds and drawing read the same corner array, so a moved corner counts in both at the next call
 * and nothing has to be invalidated.
 */
#include "platform/scene/Quad.h"

#include <algorithm>
#include <stdexcept>

#include "platform/scene/Painter.h"

namespace platform {

const ClassInfo& Quad::staticClassInfo() {
  static const ClassInfo info = ClassBuilder<Quad>("Quad", &DisplayObject::staticClassInfo())
                                    .prop("color", &Quad::color, &Quad::setColor)
                                    .build();
  return info;
}

// The mask drops the top byte: 0xff336699 is stored as 0x336699.
Quad::Quad(double width, double height, uint32_t color) : color_(color & 0xffffff) {
  resetVertices(width, height);
}
Quad::~Quad() = default;

void Quad::resetVertices(double w, double h) {
  vertices_ = {Point{0, 0}, Point{w, 0}, Point{0, h}, Point{w, h}};
}

Point Quad::getVertexPosition(int index) const {
  if (index < 0 || index > 3) throw std::out_of_range("Invalid vertex index");
  return vertices_[index];
}

void Quad::setVertexPosition(int index, double x, double y) {
  if (index < 0 || index > 3) throw std::out_of_range("Invalid vertex index");
  vertices_[index] = {x, y};
}

bool Quad::isRectangular() const {
  const auto& v = vertices_;
  // Exact comparison, and the position is free: corners (5,5), (9,5), (5,8), (9,8) pass, while
  // moving one of them by 0.001 fails.
  return v[0].x == v[2].x && v[1].x == v[3].x && v[0].y == v[1].y && v[2].y == v[3].y;
}

Rectangle Quad::getBounds(const DisplayObject* targetSpace) const {
  return getTransformationMatrix(targetSpace).boundsOf(vertices_);
}

void Quad::render(Painter& painter, double parentAlpha) {
  painter.fillQuad(vertices_, color_, parentAlpha * alpha());
}

}  // namespace platform
