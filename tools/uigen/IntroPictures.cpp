/*
 * Draws the introduction pages and the start button, sized from the screen width they are given.
 * writeIntroPictures gives a page its own Cairo surface, lets drawPage paint it, and hands the
 * finished pixels to writeJpeg; writeStart then makes the button and saves it as a PNG with
 * transparent corners. Text goes through Pango, which centres it by measuring first. The target
 * folder must exist beforehand, because nothing here creates it.
 */
#include "IntroPictures.h"

#include <cairo.h>
#include <pango/pangocairo.h>
#include <turbojpeg.h>

#include <cmath>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace uigen {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Page {
  uint32_t background;
  uint32_t accent;
  const char* title;
  const char* line;
};

// What each page tells: the steps of making a film.
const Page kPages[] = {
    {0x2B2832, 0xFF5F67, "选一个场景", "从主题里挑选场景模板"},
    {0x1E4F6E, 0xFFC857, "放入角色", "拖动角色到舞台上"},
    {0x3D2C5C, 0x7FD1B9, "让角色表演", "为每一步选择动作"},
    {0x5C3A21, 0xF2E8CF, "移动镜头", "推拉摇移，讲好故事"},
    {0x244D3A, 0xFFB4A2, "配音与音乐", "按住录音，添加背景音乐"},
    {0x484646, 0xFF5F67, "分享你的动画", "导出视频，发布给朋友"},
};

void rgb(cairo_t* cr, uint32_t c, double a = 1) {
  cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0, a);
}

// `top` is the upper edge of the layout, not the baseline, which is why drawPage starts the digit
// well above the disc's centre.
void text(cairo_t* cr, const std::string& s, double cx, double top, double size, uint32_t color, bool bold) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string(bold ? "Noto Sans CJK SC Bold" : "Noto Sans CJK SC");
  pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_layout_set_text(layout, s.c_str(), -1);
  int w = 0, h = 0;
  pango_layout_get_pixel_size(layout, &w, &h);
  cairo_move_to(cr, cx - w / 2.0, top);
  rgb(cr, color);
  pango_cairo_show_layout(cr, layout);
  pango_font_description_free(font);
  g_object_unref(layout);
}

void writeJpeg(cairo_surface_t* s, const std::filesystem::path& path) {
  cairo_surface_flush(s);
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  tjhandle tj = tjInitCompress();
  if (!tj) throw std::runtime_error("no JPEG encoder");
  // With a null buffer and zero size TurboJPEG allocates the output itself, so it has to be
  // released with tjFree.
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  // Cairo's ARGB32 is BGRA in memory on little-endian machines.
  const int rc = tjCompress2(tj, cairo_image_surface_get_data(s), w, cairo_image_surface_get_stride(s), h, TJPF_BGRA,
                             &jpeg, &size, TJSAMP_420, 88, TJFLAG_ACCURATEDCT);
  if (rc != 0) {
    tjDestroy(tj);
    throw std::runtime_error("cannot encode " + path.string());
  }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(jpeg), static_cast<std::streamsize>(size));
  tjFree(jpeg);
  tjDestroy(tj);
}

void drawPage(cairo_t* cr, const Page& page, int index, int width, int height) {
  // Lengths are given for a 750-pixel-wide page and multiplied by u, which is 1.656 at width 1242.
  const double u = width / 750.0;
  rgb(cr, page.background);
  cairo_paint(cr);
  // A ring of dots, one lit per page, and a large disc with the page's number.
  const double cx = width / 2.0, cy = height * 0.38;
  rgb(cr, page.accent, 0.18);
  cairo_arc(cr, cx, cy, 250 * u, 0, 2 * kPi);
  cairo_fill(cr);
  rgb(cr, page.accent);
  cairo_arc(cr, cx, cy, 170 * u, 0, 2 * kPi);
  cairo_fill(cr);
  text(cr, std::to_string(index + 1), cx, cy - 120 * u, 200 * u, page.background, true);
  text(cr, page.title, cx, height * 0.62, 64 * u, 0xFFFFFF, true);
  text(cr, page.line, cx, height * 0.62 + 100 * u, 36 * u, 0xDDDDDD, false);
  for (int i = 0; i < 6; ++i) {
    rgb(cr, i == index ? page.accent : 0xFFFFFF, i == index ? 1 : 0.35);
    // Subtracting 2.5 centres the six dots: their offsets run from -90 to +90 units in steps of
    // 36.
    cairo_arc(cr, cx + (i - 2.5) * 36 * u, height * 0.80, 9 * u, 0, 2 * kPi);
    cairo_fill(cr);
  }
}

void writeStart(const std::filesystem::path& path, int width) {
  const double u = width / 750.0;
  const int w = static_cast<int>(std::lround(300 * u)), h = static_cast<int>(std::lround(96 * u));
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  // A radius of half the height turns both ends into half circles; cairo_arc adds the straight
  // edge between them.
  const double r = h / 2.0;
  cairo_new_sub_path(cr);
  cairo_arc(cr, w - r, r, r, -kPi / 2, kPi / 2);
  cairo_arc(cr, r, r, r, kPi / 2, 3 * kPi / 2);
  cairo_close_path(cr);
  rgb(cr, 0xFF5F67);
  cairo_fill(cr);
  text(cr, "开始创作", w / 2.0, h * 0.2, 40 * u, 0xFFFFFF, true);
  cairo_destroy(cr);
  if (cairo_surface_write_to_png(s, path.string().c_str()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cannot write " + path.string());
  cairo_surface_destroy(s);
}

}  // namespace

void writeIntroPictures(const std::filesystem::path& dir, int width, int height) {
  // The count of 6 must agree with the entries of kPages and the dots in drawPage.
  for (int i = 0; i < 6; ++i) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(s);
    drawPage(cr, kPages[i], i, width, height);
    cairo_destroy(cr);
    writeJpeg(s, dir / ("introduce_" + std::to_string(i + 1) + ".jpg"));
    cairo_surface_destroy(s);
  }
  writeStart(dir / "start.png", width);
}

}  // namespace uigen
