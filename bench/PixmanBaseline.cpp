/*
 * Does the setup once in the constructor and leaves only compositing to draw(). The target, and a
 * region of each part's bitmap, are wrapped as pixman images over the callers' own memory, and
 * text becomes solid colour images plus lists of cached glyphs. draw() fills the background,
 * composites the parts in order and lays the text on top. sources_ runs parallel to frame_.parts,
 * so the frame and its bitmaps must outlive this object and its part list must keep its order.
 */
#include "bench/PixmanBaseline.h"

#include <cmath>

using namespace platform;

namespace bench {

PixmanBaseline::PixmanBaseline(const Frame& frame, BitmapData& target) : frame_(frame) {
  target_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, target.width(), target.height(),
                                     reinterpret_cast<uint32_t*>(target.data()), target.stride());
  for (const Part& p : frame.parts) {
    // Address of the region's first pixel, at 4 bytes a pixel: with x 3, y 2 and a stride of 256
    // it is 2 * 256 + 3 * 4 = 524 bytes in. Because the image starts here and has the part's size,
    // the filter cannot reach neighbouring texels of a shared bitmap.
    uint8_t* bits =
        p.pixels->data() + static_cast<size_t>(p.y) * p.pixels->stride() + static_cast<size_t>(p.x) * 4;
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, p.width, p.height,
                                                   reinterpret_cast<uint32_t*>(bits), p.pixels->stride());
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    sources_.push_back(src);
  }
  // Glyph images rendered once by Cairo into a8 pictures, origin inside.
  cache_ = pixman_glyph_cache_create();
  // Inserting requires a frozen cache, and freezing also holds off eviction while glyph pointers
  // are collected.
  pixman_glyph_cache_freeze(cache_);
  for (const Text& t : frame.texts) {
    for (const GlyphRun& run : layoutGlyphs(t)) {
      TextRun out{};
      uint32_t c = t.style.color;
      // Widens 8-bit channels to 16 bits: 0x80 * 257 = 0x8080 and 0xff * 257 = 0xffff, so full
      // intensity stays full. Alpha is fixed at opaque.
      pixman_color_t color{static_cast<uint16_t>(((c >> 16) & 0xff) * 257),
                           static_cast<uint16_t>(((c >> 8) & 0xff) * 257),
                           static_cast<uint16_t>((c & 0xff) * 257), 0xffff};
      out.color = pixman_image_create_solid_fill(&color);
      for (const cairo_glyph_t& g : run.glyphs) {
        // The 1 added keeps glyph index 0 from becoming a null key; lookup and insert must use the
        // same key.
        const void* glyph = pixman_glyph_cache_lookup(cache_, run.font, reinterpret_cast<void*>(g.index + 1));
        if (!glyph) {
          cairo_glyph_t at0{g.index, 0, 0};
          cairo_text_extents_t ext;
          cairo_scaled_font_glyph_extents(run.font, &at0, 1, &ext);
          // Leaves a spare pixel before the ink: a bearing of -0.4 floors to -1 and gives an
          // origin of 2, so ink starts at 1.6. A width of 7.2 then gives 11 columns, with the ink
          // ending at 8.8.
          int ox = -static_cast<int>(std::floor(ext.x_bearing)) + 1,
              oy = -static_cast<int>(std::floor(ext.y_bearing)) + 1;
          int w = static_cast<int>(std::ceil(ext.width)) + 3, h = static_cast<int>(std::ceil(ext.height)) + 3;
          cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
          cairo_t* cr = cairo_create(s);
          cairo_set_scaled_font(cr, run.font);
          cairo_glyph_t placed{g.index, static_cast<double>(ox), static_cast<double>(oy)};
          cairo_show_glyphs(cr, &placed, 1);
          cairo_destroy(cr);
          cairo_surface_flush(s);
          pixman_image_t* img = pixman_image_create_bits(
              PIXMAN_a8, w, h, reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s)),
              cairo_image_surface_get_stride(s));
          glyph =
              pixman_glyph_cache_insert(cache_, run.font, reinterpret_cast<void*>(g.index + 1), ox, oy, img);
          // The cache has copied the pixels, so the wrapper can go, and after it the surface that
          // owns the memory.
          pixman_image_unref(img);
          cairo_surface_destroy(s);
        }
        out.glyphs.push_back(
            pixman_glyph_t{static_cast<int>(std::lround(g.x)), static_cast<int>(std::lround(g.y)), glyph});
      }
      texts_.push_back(std::move(out));
    }
  }
  pixman_glyph_cache_thaw(cache_);
}

PixmanBaseline::~PixmanBaseline() {
  for (auto* s : sources_) pixman_image_unref(s);
  for (auto& t : texts_) pixman_image_unref(t.color);
  pixman_glyph_cache_destroy(cache_);
  // Frees only the wrapper; the pixels belong to the bitmap passed to the constructor.
  pixman_image_unref(target_);
}

void PixmanBaseline::draw() {
  uint32_t c = frame_.color;
  pixman_color_t background{static_cast<uint16_t>(((c >> 16) & 0xff) * 257),
                            static_cast<uint16_t>(((c >> 8) & 0xff) * 257),
                            static_cast<uint16_t>((c & 0xff) * 257), 0xffff};
  pixman_rectangle16_t all{0, 0, static_cast<uint16_t>(frame_.width), static_cast<uint16_t>(frame_.height)};
  pixman_image_fill_rectangles(PIXMAN_OP_SRC, target_, &background, 1, &all);
  for (size_t i = 0; i < frame_.parts.size(); ++i) {
    Placement p = place(frame_.parts[i], frame_.width, frame_.height);
    // Hidden parts still have an entry in sources_, which keeps index i valid for both lists.
    if (!p.visible) continue;
    Matrix m = p.deviceToTexels;
    // The composite counts from its own corner, so the shift to x0, y0 comes first: with a 0.5, c
    // 0, tx -40 and x0 100, the first pixel samples from 0.5 * 100 - 40 = 10.
    m.prepend(Matrix(1, 0, 0, 1, p.x0, p.y0));
    pixman_transform_t t = {
        {{pixman_double_to_fixed(m.a), pixman_double_to_fixed(m.c), pixman_double_to_fixed(m.tx)},
         {pixman_double_to_fixed(m.b), pixman_double_to_fixed(m.d), pixman_double_to_fixed(m.ty)},
         {0, 0, pixman_fixed_1}}};
    pixman_image_set_transform(sources_[i], &t);
    pixman_image_set_repeat(sources_[i], p.onPixels ? PIXMAN_REPEAT_PAD : PIXMAN_REPEAT_NONE);
    pixman_image_composite32(PIXMAN_OP_OVER, sources_[i], nullptr, target_, 0, 0, 0, 0, p.x0, p.y0,
                             p.x1 - p.x0, p.y1 - p.y0);
  }
  for (const TextRun& t : texts_)
    pixman_composite_glyphs_no_mask(PIXMAN_OP_OVER, t.color, target_, 0, 0, 0, 0, cache_,
                                    static_cast<int>(t.glyphs.size()), t.glyphs.data());
}

}  // namespace bench
