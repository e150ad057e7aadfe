#pragma once
// Draws display objects into the target of a Cairo context. The painter
// keeps the matrix from the current object's space to device pixels and the
// clip; renderChild()/renderWithMatrix() push a child's transform, mask
// clip and filter around its render() call. Objects draw through it:
//   - fillQuad / drawTexture: solid and textured four-cornered shapes, drawn
//     with pixman straight into the target's pixels. An affine image that
//     shows a whole pixel region is one composite (at most twice magnified,
//     its edges softened by the bilinear filter; on whole device pixels, cut
//     there); other affine shapes are one composite through an antialiased
//     coverage mask; distorted corners are the triangles (0, 1, 2) and
//     (1, 3, 2), each with its own affine texture map and a mask without
//     antialiasing, so that no seam shows between them.
//   - drawVector: drawing with Cairo (shapes, text), given a context set to
//     the object's space and clipped.
//   - drawDevicePixels: ready pixels at a device position (filters).
// Coordinates that are not finite, and images so small that one device
// pixel spans more than 32000 texels, draw nothing.
//
// Clip rectangles that stay axis-aligned on the device snap to whole
// pixels; turned ones clip exactly (what they hold is drawn through Cairo).
// The context's own matrix and clip at construction are the starting
// ones; the context is left as it was.
//
// A painter made with threads > 1 records and draws in finish() (or when
// destroyed), bands of the target's rows drawn by worker threads; one made
// with threads == 1 draws at once. Both give the same pixels.

#include <cairo.h>

#include <array>
#include <functional>
#include <memory>

#include "platform/runtime/BitmapData.h"
#include "platform/runtime/Matrix.h"
#include "platform/runtime/Rectangle.h"
#include "platform/scene/DrawList.h"

namespace platform {

class DisplayObject;

class Painter {
 public:
  // A texture region mapped onto a quad. Corners are in the object's space
  // (0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right); texels are
  // the matching positions in pixels of the region (0..width, 0..height).
  struct TexturedQuad {
    BitmapDataRef pixels;  // premultiplied
    int x = 0, y = 0, width = 0, height = 0;
    std::array<Point, 4> corners;
    std::array<Point, 4> texels;
    bool smooth = true;   // bilinear, else nearest
    bool repeat = false;  // the region repeats beyond its edges (else its edge pixels do)
    double alpha = 1;
  };

  explicit Painter(cairo_t* cr, int threads = 1);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  // Draws a child (skipped when it has no visible area) in its own space.
  void renderChild(DisplayObject& child, double parentAlpha);
  // Draws an object with a given matrix from its space to the current space.
  void renderWithMatrix(DisplayObject& obj, const Matrix& m, double parentAlpha);
  // Limits drawing, until the current object is done, to a local rectangle.
  void clipLocal(const Rectangle& r);
  // The same with a rectangle of device pixels (snapped to whole ones).
  void clipDevice(const Rectangle& r);
  // The current object-to-device transform.
  Matrix currentMatrix() const { return state_.matrix; }
  // The clip's bounds in device pixels (whole numbers; empty: nothing shows).
  Rectangle clipBounds() const;

  void fillQuad(const std::array<Point, 4>& corners, uint32_t rgb, double alpha);
  void drawTexture(const TexturedQuad& quad);
  // fn draws with the context set to the current object's space and clip.
  void drawVector(std::function<void(cairo_t*)> fn);
  // Draws pixels (premultiplied) with their top-left at a device pixel.
  void drawDevicePixels(const BitmapDataRef& pixels, int x, int y);

  // Draws what was recorded; the painter takes no more drawing after it.
  void finish();

 private:
  struct State {
    Matrix matrix;
    DrawList::Clip clip;
  };
  // Draws (or records) an operation under the current clip.
  void emit(DrawList::Op&& op);

  cairo_t* cr_;
  int threads_;
  bool finished_ = false;
  std::unique_ptr<DrawList> list_;
  State state_;
};

}  // namespace platform
