#pragma once
// A frame drawn with bare pixman into a bitmap: the stage colour filled,
// each part one composite of its texture region (made once) through the
// inverse of its stage matrix, bilinear, with nothing beyond the region (or
// its edge pixels held when it lies on whole pixels), text as glyphs from a
// glyph cache filled once.

#include <pixman.h>

#include <vector>

#include "bench/BaselineCommon.h"

namespace bench {

class PixmanBaseline {
 public:
  PixmanBaseline(const Frame& frame, platform::BitmapData& target);
  ~PixmanBaseline();
  PixmanBaseline(const PixmanBaseline&) = delete;
  PixmanBaseline& operator=(const PixmanBaseline&) = delete;

  void draw();

 private:
  struct TextRun {
    pixman_image_t* color;
    std::vector<pixman_glyph_t> glyphs;  // positions rounded to pixels
  };
  const Frame& frame_;
  pixman_image_t* target_;
  std::vector<pixman_image_t*> sources_;
  pixman_glyph_cache_t* cache_;
  std::vector<TextRun> texts_;
};

}  // namespace bench
