/*
 * Cells are painted one after another onto a single transparent Cairo surface, and png() encodes
 * whatever has been painted so far. draw() moves the coordinate system to the cell's rectangle, so
 * the shapes are laid out in the image's own upright coordinates whether or not the cell is stored
 * turned. Saving and restoring the graphics state around each cell keeps its turn and clip from
 * reaching the next one.
 */
#include "tools/samplegen/AtlasPainter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace samplegen {

struct AtlasPainter::Surface {
  Surface(int width, int height)
      : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)), cr(cairo_create(surface)) {}
  ~Surface() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  cairo_surface_t* surface;
  cairo_t* cr;
};

AtlasPainter::AtlasPainter(int width, int height) : surface_(std::make_unique<Surface>(width, height)) {}

// Defaulted here because unique_ptr needs the complete Surface type to delete it.
AtlasPainter::~AtlasPainter() = default;

namespace {

void setColor(cairo_t* cr, uint32_t rgb, double shade = 1) {
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0 * shade, ((rgb >> 8) & 0xFF) / 255.0 * shade,
                       (rgb & 0xFF) / 255.0 * shade);
}

void roundedRect(cairo_t* cr, double w, double h, double r) {
  r = std::min({r, w / 2, h / 2});
  cairo_new_sub_path(cr);
  cairo_arc(cr, w - r, r, r, -M_PI / 2, 0);
  cairo_arc(cr, w - r, h - r, r, 0, M_PI / 2);
  cairo_arc(cr, r, h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, r, r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

}  // namespace

void AtlasPainter::draw(const CellPicture& c) {
  cairo_t* cr = surface_->cr;
  cairo_save(cr);
  cairo_translate(cr, c.x, c.y);
  if (c.rotated) {
    // The stored rectangle is height x width; turn the image a quarter clockwise into it.
    cairo_translate(cr, c.height, 0);
    // An image point (px, py) now lands at (height - py, px), so the image's top-left corner goes
    // to the top right of the stored rectangle.
    cairo_rotate(cr, M_PI / 2);
  }
  cairo_rectangle(cr, 0, 0, c.width, c.height);
  // The outline is 3 wide and centred on the edge; the clip cuts off its outer 1.5, which would
  // otherwise spill towards the neighbouring cells.
  cairo_clip(cr);

  roundedRect(cr, c.width, c.height, std::min(c.width, c.height) * 0.25);
  setColor(cr, c.color);
  cairo_fill_preserve(cr);
  setColor(cr, c.color, 0.55);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);

  // A marker that travels across the image as the facing turns: 0 faces the
  // viewer (centre), 90 the right edge, 180 away (hidden).
  double across = 0.5 + 0.35 * std::sin(c.facing * M_PI / 180);
  // At 135 the eyes still show, at 180 they do not. Parts other than the head ignore this and keep
  // their bar.
  bool away = c.facing > 90 + 45;
  if (c.isHead) {
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    for (double dx : {-0.15, 0.15}) {
      // The eyes draw together as the head turns: at 0 they sit at 0.35 and 0.65 of the width, at
      // 90 both at 0.85.
      double ex = (across + dx * std::cos(c.facing * M_PI / 180)) * c.width;
      if (away) break;
      if (c.eyesClosed) {
        cairo_rectangle(cr, ex - 6, c.height * 0.42, 12, 3);
      } else {
        cairo_arc(cr, ex, c.height * 0.42, 5, 0, 2 * M_PI);
      }
      cairo_fill(cr);
    }
  } else {
    setColor(cr, c.color, 0.75);
    cairo_rectangle(cr, across * c.width - 3, c.height * 0.2, 6, c.height * 0.6);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

std::vector<uint8_t> AtlasPainter::png() const {
  cairo_surface_flush(surface_->surface);
  std::vector<uint8_t> out;
  auto writer = [](void* closure, const unsigned char* data, unsigned int length) -> cairo_status_t {
    auto* v = static_cast<std::vector<uint8_t>*>(closure);
    v->insert(v->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
  };
  if (cairo_surface_write_to_png_stream(surface_->surface, writer, &out) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cannot write the atlas PNG");
  return out;
}

}  // namespace samplegen
