/*
 * Turns the flat description of a frame into what a bare renderer needs. A part's stage matrix
 * becomes a clipped box of device pixels plus the inverse map for sampling, and a text becomes
 * positioned glyphs grouped by font. Placement is pure arithmetic and can be repeated for each
 * frame, while glyph layout also stores its layout for good.
 */
#include "bench/BaselineCommon.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/scene/TextLayout.h"

using namespace platform;

namespace bench {

Placement place(const Part& part, int width, int height) {
  const Matrix& m = part.toStage;
  Placement p{};
  p.deviceToTexels = m.inverted();
  double w = part.width, h = part.height;
  bool axis = m.b == 0 && m.c == 0;
  auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
  p.onPixels = axis && whole(m.tx) && whole(m.ty) && whole(m.tx + m.a * w) && whole(m.ty + m.d * h);
  // Off the pixel grid the filter still has some effect half a texel past the edge, so a part 64
  // wide is boxed from -0.5 to 64.5.
  double grow = p.onPixels ? 0 : 0.5;
  double xs[2] = {-grow, w + grow}, ys[2] = {-grow, h + grow};
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  for (double x : xs)
    for (double y : ys) {
      Point d = m.transformPoint({x, y});
      minX = std::min(minX, d.x);
      minY = std::min(minY, d.y);
      maxX = std::max(maxX, d.x);
      maxY = std::max(maxY, d.y);
    }
  if (p.onPixels) {
    // The corners are within 1e-6 of whole numbers here. Without rounding, 74.0000001 would be
    // raised to 75 by the ceil below and add a column.
    minX = std::round(minX), minY = std::round(minY), maxX = std::round(maxX), maxY = std::round(maxY);
  }
  p.x0 = std::max(0, static_cast<int>(std::floor(minX)));
  p.y0 = std::max(0, static_cast<int>(std::floor(minY)));
  p.x1 = std::min(width, static_cast<int>(std::ceil(maxX)));
  p.y1 = std::min(height, static_cast<int>(std::ceil(maxY)));
  // Clamping empties the box of a part outside the frame: from -70 to -6 gives x0 = 0 and x1 = -6.
  p.visible = p.x0 < p.x1 && p.y0 < p.y1;
  return p;
}

std::vector<GlyphRun> layoutGlyphs(const Text& text) {
  static std::vector<std::shared_ptr<const TextLayout>> keep;
  auto layout = TextRenderer::layout(text.text, text.style, text.wrapWidth);
  keep.push_back(layout);
  std::vector<GlyphRun> runs;
  PangoLayoutIter* it = pango_layout_get_iter(layout->pango());
  do {
    PangoLayoutRun* run = pango_layout_iter_get_run_readonly(it);
    // Pango reports a null run at the end of each line.
    if (!run) continue;
    PangoRectangle logical;
    pango_layout_iter_get_run_extents(it, nullptr, &logical);
    int baseline = pango_layout_iter_get_baseline(it);
    GlyphRun out{pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(run->item->analysis.font)), {}};
    int x = logical.x;
    for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
      const PangoGlyphInfo& gi = run->glyphs->glyphs[i];
      if (gi.glyph != PANGO_GLYPH_EMPTY && !(gi.glyph & PANGO_GLYPH_UNKNOWN_FLAG))
        out.glyphs.push_back(cairo_glyph_t{gi.glyph,
                                           text.x + (x + gi.geometry.x_offset) / double(PANGO_SCALE),
                                           text.y + (baseline + gi.geometry.y_offset) / double(PANGO_SCALE)});
      // Skipped glyphs still advance the pen, so those after them keep their places.
      x += gi.geometry.width;
    }
    runs.push_back(std::move(out));
  } while (pango_layout_iter_next_run(it));
  pango_layout_iter_free(it);
  return runs;
}

}  // namespace bench
