/*
 * Prepares patterns and glyphs once, then redraws the whole frame from them on each call. Patterns
 * are matched to the frame's parts by index, and their pixels are read in place. The frame is held
 * by reference, so it must outlive this object with its parts unchanged.
 */
#include "bench/CairoBaseline.h"

using namespace platform;

namespace bench {

CairoBaseline::CairoBaseline(const Frame& frame, BitmapData& target) : frame_(frame) {
  cr_ = cairo_create(target.surface());
  for (const Part& p : frame.parts) {
    uint8_t* bits =
        p.pixels->data() + static_cast<size_t>(p.y) * p.pixels->stride() + static_cast<size_t>(p.x) * 4;
    // The view starts at the region's first pixel and borrows the atlas memory. Being only as
    // large as the region, it keeps the filter from reading neighbouring shapes.
    cairo_surface_t* view =
        cairo_image_surface_create_for_data(bits, CAIRO_FORMAT_ARGB32, p.width, p.height, p.pixels->stride());
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(view);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
    views_.push_back(view);
    patterns_.push_back(pattern);
  }
  for (const Text& t : frame.texts)
    for (GlyphRun& run : layoutGlyphs(t)) texts_.emplace_back(t.style.color, std::move(run));
}

CairoBaseline::~CairoBaseline() {
  for (auto* p : patterns_) cairo_pattern_destroy(p);
  for (auto* v : views_) cairo_surface_destroy(v);
  cairo_destroy(cr_);
}

void CairoBaseline::draw() {
  uint32_t c = frame_.color;
  // The stage colour replaces the previous frame instead of blending with it.
  cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgb(cr_, ((c >> 16) & 0xff) / 255.0, ((c >> 8) & 0xff) / 255.0, (c & 0xff) / 255.0);
  cairo_paint(cr_);
  cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
  for (size_t i = 0; i < frame_.parts.size(); ++i) {
    Placement p = place(frame_.parts[i], frame_.width, frame_.height);
    if (!p.visible) continue;
    const Matrix& m = p.deviceToTexels;
    cairo_matrix_t cm;
    // Cairo's pattern matrix leads from the drawing to the pattern, which is why the inverse map
    // is passed.
    cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
    cairo_pattern_set_matrix(patterns_[i], &cm);
    cairo_set_source(cr_, patterns_[i]);
    if (p.onPixels) {
      cairo_pattern_set_extend(patterns_[i], CAIRO_EXTEND_PAD);
      cairo_rectangle(cr_, p.x0, p.y0, p.x1 - p.x0, p.y1 - p.y0);
      cairo_fill(cr_);
    } else {
      cairo_pattern_set_extend(patterns_[i], CAIRO_EXTEND_NONE);
      // An unbounded paint suffices, since nothing exists beyond the region.
      cairo_paint(cr_);
    }
  }
  for (const auto& [color, run] : texts_) {
    cairo_set_source_rgb(cr_, ((color >> 16) & 0xff) / 255.0, ((color >> 8) & 0xff) / 255.0,
                         (color & 0xff) / 255.0);
    cairo_set_scaled_font(cr_, run.font);
    cairo_show_glyphs(cr_, run.glyphs.data(), static_cast<int>(run.glyphs.size()));
  }
}

}  // namespace bench
