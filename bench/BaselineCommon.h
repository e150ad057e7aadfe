#pragma once
// What both baselines (bare pixman, bare Cairo) work out the same way: where
// a part lands and through which map it samples its texture, and the glyphs
// of laid-out text.

#include <cairo.h>

#include <vector>

#include "bench/BenchFrames.h"

namespace bench {

struct Placement {
  bool visible;
  // Cut at whole device pixels (an axis-aligned part on whole pixels): its
  // edge pixels hold; else nothing beyond it and the filter softens the edges.
  bool onPixels;
  int x0, y0, x1, y1;  // device pixels drawn
  platform::Matrix deviceToTexels;
};
Placement place(const Part& part, int width, int height);

struct GlyphRun {
  cairo_scaled_font_t* font;  // owned by the layout's font map
  std::vector<cairo_glyph_t> glyphs;
};
// The glyphs of the text laid out, at their stage positions. The layout is
// kept alive for the fonts' sake.
std::vector<GlyphRun> layoutGlyphs(const Text& text);

}  // namespace bench
