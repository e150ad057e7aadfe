#pragma once
// A frame drawn with bare Cairo at its best into a bitmap: the stage colour
// painted, each part one cairo_paint of its texture region's pattern (made
// once; bilinear, nothing beyond the region, or its edge pixels held and
// the quad filled when it lies on whole pixels), text as one
// cairo_show_glyphs per font run with glyphs laid out once.

#include <cairo.h>

#include <vector>

#include "bench/BaselineCommon.h"

namespace bench {

class CairoBaseline {
 public:
  CairoBaseline(const Frame& frame, platform::BitmapData& target);
  ~CairoBaseline();
  CairoBaseline(const CairoBaseline&) = delete;
  CairoBaseline& operator=(const CairoBaseline&) = delete;

  void draw();

 private:
  const Frame& frame_;
  cairo_t* cr_;
  std::vector<cairo_surface_t*> views_;
  std::vector<cairo_pattern_t*> patterns_;
  std::vector<std::pair<uint32_t, GlyphRun>> texts_;
};

}  // namespace bench
