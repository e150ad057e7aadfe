// The application's pictures, drawn with Cairo at build time:
//   <out>/ui/<profile>/mainUI.png + mainUI.xml   the UI atlas of each screen
//                                                profile (icons at its scale)
//   <out>/ui/<profile>/introduce_*.jpg, start.png the introduction pages at the
//                                                profile's screen size
//   <out>/splash/*.png                           the four launch pictures
//   <out>/assets/loading/logo.png, ring.png      the loading overlay's pictures
//   <out>/KestrovaBundle.bundle/*.png            the native shell's own pictures
//                                                (logo, back arrow, create button)
//   <cards>/runin.png, runout.png                the title cards of the intro
//                                                and outro clips (640 x 360)
//
//   animora_uigen <out> <cards> <profile>=<scale> [<profile>=<scale> ...]

#include <cairo.h>

#include "IntroPictures.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double kPi = 3.14159265358979323846;

void rgb(cairo_t* cr, uint32_t c, double a = 1) {
  cairo_set_source_rgba(cr, ((c >> 16) & 0xff) / 255.0, ((c >> 8) & 0xff) / 255.0, (c & 0xff) / 255.0, a);
}

// Creates the missing parent folders first, so callers can name a path in a new folder. A failed
// write becomes an exception, which main reports before returning 1.
void writePng(cairo_surface_t* s, const fs::path& path) {
  fs::create_directories(path.parent_path());
  if (cairo_surface_write_to_png(s, path.c_str()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cannot write " + path.string());
}

// Adds a closed outline to the path without painting it, so the caller chooses fill or stroke and
// may collect several shapes first. The new sub-path keeps Cairo from drawing a line from an
// earlier point to the first arc. The arcs run clockwise from the top right corner, and `r` should
// not exceed half the shorter side.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

// A picture of w x h pixels drawn by `draw`, written as a PNG.
void writePicture(const fs::path& path, int w, int h, const std::function<void(cairo_t*)>& draw,
                  cairo_format_t format = CAIRO_FORMAT_ARGB32) {
  // A new image surface starts zeroed: transparent for ARGB32, black for RGB24. Whatever `draw`
  // leaves unpainted stays that way in the PNG.
  cairo_surface_t* s = cairo_image_surface_create(format, w, h);
  cairo_t* cr = cairo_create(s);
  draw(cr);
  cairo_destroy(cr);
  writePng(s, path);
  cairo_surface_destroy(s);
}

// `text` in the current font and colour, centred on cx, on the baseline.
void centredText(cairo_t* cr, const char* text, double cx, double baseline) {
  cairo_text_extents_t e;
  cairo_text_extents(cr, text, &e);
  // x_bearing is the gap between the text origin and its leftmost ink. With cx 100, width 40 and
  // bearing 2 the origin is 78, so the ink spans 80 to 120.
  cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, baseline);
  cairo_show_text(cr, text);
}

struct Point {
  double x, y;
};
using Points = std::initializer_list<Point>;

// Round-capped, round-joined lines of the given width.
void pen(cairo_t* cr, double width) {
  // The width is in user units and follows the scale in force when the path is stroked. Inside an
  // icon's unit square, 0.09 means 9 per cent of the cell.
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
}

// Strokes and then clears the whole pending path, including sub-paths added before the call. The
// mic icon relies on this to draw its arc and stand together.
void stroke(cairo_t* cr, double width = 0.09) {
  pen(cr, width);
  cairo_stroke(cr);
}

// A new sub-path through the points.
void trace(cairo_t* cr, Points points) {
  bool first = true;
  for (const Point& p : points) {
    // Moving to the first point starts a separate sub-path, so several traces can be collected and
    // painted in one go without being joined.
    if (first) cairo_move_to(cr, p.x, p.y);
    else cairo_line_to(cr, p.x, p.y);
    first = false;
  }
}

void polyline(cairo_t* cr, Points points, double width) {
  trace(cr, points);
  stroke(cr, width);
}

void polygon(cairo_t* cr, Points points) {
  trace(cr, points);
  cairo_close_path(cr);
  cairo_fill(cr);
}

// Separate straight strokes, each from one point to the next of a pair.
void segments(cairo_t* cr, std::initializer_list<std::pair<Point, Point>> lines, double width) {
  // The pairs are collected first and stroked once; each trace starts with a move, so no line
  // links one pair to the next.
  for (const auto& [from, to] : lines) trace(cr, {from, to});
  stroke(cr, width);
}

// An arrow pointing left, or its mirror image pointing right.
void arrow(cairo_t* cr, bool right) {
  const Point left[] = {{0.12, 0.5}, {0.48, 0.2}, {0.48, 0.38}, {0.88, 0.38}, {0.88, 0.62}, {0.48, 0.62}, {0.48, 0.8}};
  // There is no move first: on an empty path cairo_line_to acts as one. The path must therefore be
  // empty on entry, or the arrow would be joined to what is pending. Mirroring takes 1 - x, so the
  // tip at 0.12 lands at 0.88.
  for (const Point& p : left) cairo_line_to(cr, right ? 1 - p.x : p.x, p.y);
  cairo_close_path(cr);
  cairo_fill(cr);
}

void arrowLeft(cairo_t* cr) { arrow(cr, false); }
void arrowRight(cairo_t* cr) { arrow(cr, true); }

// Icons are drawn in a unit square (0..1 each way), white on transparency.
using Icon = std::function<void(cairo_t*)>;

// The list is built on the first call and then reused. Its order decides the atlas cells, and its
// names become the SubTexture names in mainUI.xml. An entry must end by filling or stroking its
// path, because cairo_restore in writeAtlas does not restore the path and leftovers would run into
// the next icon.
const std::vector<std::pair<std::string, Icon>>& icons() {
  static const std::vector<std::pair<std::string, Icon>> all = {
      {"back", [](cairo_t* cr) { polyline(cr, {{0.62, 0.2}, {0.32, 0.5}, {0.62, 0.8}}, 0.11); }},
      {"play", [](cairo_t* cr) { polygon(cr, {{0.3, 0.18}, {0.82, 0.5}, {0.3, 0.82}}); }},
      {"pause", [](cairo_t* cr) {
         roundedRect(cr, 0.24, 0.18, 0.18, 0.64, 0.04);
         roundedRect(cr, 0.58, 0.18, 0.18, 0.64, 0.04);
         cairo_fill(cr);
       }},
      {"close", [](cairo_t* cr) { segments(cr, {{{0.25, 0.25}, {0.75, 0.75}}, {{0.75, 0.25}, {0.25, 0.75}}}, 0.1); }},
      {"add", [](cairo_t* cr) { segments(cr, {{{0.5, 0.2}, {0.5, 0.8}}, {{0.2, 0.5}, {0.8, 0.5}}}, 0.1); }},
      {"delete", [](cairo_t* cr) {
         segments(cr, {{{0.2, 0.28}, {0.8, 0.28}}, {{0.42, 0.18}, {0.58, 0.18}}}, 0.08);
         polyline(cr, {{0.28, 0.36}, {0.33, 0.84}, {0.67, 0.84}, {0.72, 0.36}}, 0.08);
       }},
      {"copy", [](cairo_t* cr) {
         roundedRect(cr, 0.2, 0.2, 0.42, 0.5, 0.05);
         stroke(cr, 0.07);
         // The solid front sheet is painted after the outlined one and covers its lower right
         // corner, which makes it appear to lie on top.
         roundedRect(cr, 0.38, 0.32, 0.42, 0.5, 0.05);
         cairo_fill(cr);
       }},
      {"paste", [](cairo_t* cr) {
         roundedRect(cr, 0.24, 0.2, 0.52, 0.64, 0.06);
         stroke(cr, 0.07);
         roundedRect(cr, 0.38, 0.13, 0.24, 0.13, 0.04);
         cairo_fill(cr);
       }},
      {"undo", [](cairo_t* cr) {
         // The arc runs clockwise on screen from about (0.29, 0.44) over the top to the bottom at
         // 90 degrees. The triangle drawn next covers that starting point and forms the arrow
         // head.
         cairo_arc(cr, 0.52, 0.56, 0.26, -kPi * 0.85, kPi * 0.5);
         stroke(cr, 0.09);
         polygon(cr, {{0.14, 0.3}, {0.38, 0.28}, {0.26, 0.52}});
       }},
      {"record", [](cairo_t* cr) {
         cairo_arc(cr, 0.5, 0.5, 0.36, 0, 2 * kPi);
         // Replaces the white that writeAtlas set; the cairo_restore after the icon brings the
         // earlier colour back.
         rgb(cr, 0xFF5F67);
         cairo_fill(cr);
       }},
      {"stop", [](cairo_t* cr) {
         roundedRect(cr, 0.25, 0.25, 0.5, 0.5, 0.06);
         cairo_fill(cr);
       }},
      {"mic", [](cairo_t* cr) {
         roundedRect(cr, 0.38, 0.14, 0.24, 0.44, 0.12);
         cairo_fill(cr);
         // This half circle stays pending until polyline strokes it along with the stand, both at
         // width 0.07. Its lowest point is 0.46 + 0.22 = 0.68, exactly where the stand begins.
         cairo_arc(cr, 0.5, 0.46, 0.22, 0, kPi);
         polyline(cr, {{0.5, 0.68}, {0.5, 0.84}}, 0.07);
       }},
      {"music", [](cairo_t* cr) {
         cairo_arc(cr, 0.36, 0.72, 0.12, 0, 2 * kPi);
         cairo_fill(cr);
         polyline(cr, {{0.47, 0.72}, {0.47, 0.16}, {0.76, 0.28}}, 0.07);
       }},
      {"camera", [](cairo_t* cr) {
         roundedRect(cr, 0.14, 0.3, 0.72, 0.5, 0.07);
         cairo_fill(cr);
         // CLEAR erases the lens area back to transparent instead of painting it. OVER has to be
         // set again before the next fill, or the viewfinder bump would be erased rather than
         // drawn.
         cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
         cairo_arc(cr, 0.5, 0.55, 0.15, 0, 2 * kPi);
         cairo_fill(cr);
         cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
         roundedRect(cr, 0.36, 0.2, 0.28, 0.12, 0.03);
         cairo_fill(cr);
       }},
      {"character", [](cairo_t* cr) {
         cairo_arc(cr, 0.5, 0.32, 0.16, 0, 2 * kPi);
         cairo_fill(cr);
         // Since y grows downwards, angles from pi to 2 pi trace the upper half of the circle,
         // giving shoulders whose top is at 0.88 - 0.32 = 0.56, below the head.
         cairo_arc(cr, 0.5, 0.88, 0.32, kPi, 2 * kPi);
         cairo_fill(cr);
       }},
      {"prop", [](cairo_t* cr) {
         // Ten corners, 36 degrees apart, alternate between the outer and inner radius to make a
         // five-pointed star. Corner 0 is at -90 degrees, straight up, at (0.5, 0.14).
         for (int i = 0; i < 10; ++i) {
           double r = (i % 2 == 0) ? 0.38 : 0.16;
           double a = -kPi / 2 + i * kPi / 5;
           double x = 0.5 + r * std::cos(a), y = 0.52 + r * std::sin(a);
           if (i == 0) cairo_move_to(cr, x, y);
           else cairo_line_to(cr, x, y);
         }
         cairo_close_path(cr);
         cairo_fill(cr);
       }},
      {"scene", [](cairo_t* cr) {
         roundedRect(cr, 0.14, 0.2, 0.72, 0.6, 0.06);
         stroke(cr, 0.06);
         polygon(cr, {{0.2, 0.74}, {0.42, 0.44}, {0.56, 0.62}, {0.66, 0.5}, {0.8, 0.74}});
       }},
      {"text", [](cairo_t* cr) { segments(cr, {{{0.22, 0.24}, {0.78, 0.24}}, {{0.5, 0.24}, {0.5, 0.8}}}, 0.1); }},
      {"done", [](cairo_t* cr) { polyline(cr, {{0.2, 0.52}, {0.42, 0.74}, {0.8, 0.28}}, 0.11); }},
      {"share", [](cairo_t* cr) {
         polyline(cr, {{0.7, 0.26}, {0.3, 0.5}, {0.7, 0.74}}, 0.06);
         // The discs sit on the same three points as the line above, so the coordinates in both
         // places have to change together.
         for (auto [x, y] : {std::pair{0.7, 0.26}, {0.3, 0.5}, {0.7, 0.74}}) {
           cairo_arc(cr, x, y, 0.11, 0, 2 * kPi);
           cairo_fill(cr);
         }
       }},
      {"menu", [](cairo_t* cr) {
         for (double y : {0.3, 0.5, 0.7}) trace(cr, {{0.22, y}, {0.78, y}});
         stroke(cr, 0.08);
       }},
      {"step", [](cairo_t* cr) {
         roundedRect(cr, 0.16, 0.16, 0.68, 0.68, 0.12);
         cairo_fill(cr);
       }},
      // The arrows under a new character pointing the way it faces.
      {"direction_left", arrowLeft},
      {"direction_right", arrowRight},
      // The same arrows under the names the template screen asks for.
      {"directioleft", arrowLeft},
      {"directioright", arrowRight},
      // The selected-music strip's play, pause and remove buttons.
      {"music_play", [](cairo_t* cr) {
         cairo_arc(cr, 0.5, 0.5, 0.4, 0, 2 * kPi);
         stroke(cr, 0.06);
         polygon(cr, {{0.4, 0.3}, {0.7, 0.5}, {0.4, 0.7}});
       }},
      {"music_pause", [](cairo_t* cr) {
         cairo_arc(cr, 0.5, 0.5, 0.4, 0, 2 * kPi);
         stroke(cr, 0.06);
         roundedRect(cr, 0.36, 0.32, 0.1, 0.36, 0.02);
         roundedRect(cr, 0.54, 0.32, 0.1, 0.36, 0.02);
         cairo_fill(cr);
       }},
      {"music_delete", [](cairo_t* cr) {
         segments(cr, {{{0.32, 0.32}, {0.68, 0.68}}, {{0.68, 0.32}, {0.32, 0.68}}}, 0.08);
       }},
  };
  return all;
}

// One atlas of every icon at a profile's scale (96 design pixels a cell).
void writeAtlas(const fs::path& dir, double scale) {
  // Rounded up so that a cell is a whole number of pixels and no smaller than the scaled design:
  // scale 1.15 gives 110.4, hence 111.
  const int cell = static_cast<int>(std::ceil(96 * scale));
  const int pad = 2, perRow = 8;
  const int count = static_cast<int>(icons().size());
  // Rounds up so that a partly filled last row still gets its space. The 29 icons need (29 + 7) /
  // 8 = 4 rows; with 67-pixel cells the sheet is 8 * 69 + 2 = 554 wide and 4 * 69 + 2 = 278 high.
  const int rows = (count + perRow - 1) / perRow;
  const int w = perRow * (cell + pad) + pad, h = rows * (cell + pad) + pad;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TextureAtlas imagePath=\"mainUI.png\">\n";
  for (int i = 0; i < count; ++i) {
    // The padding comes before each cell, with one more strip at the far edges. For i = 9 and a
    // cell of 67, column 1 of row 1 starts at x = y = 2 + 69 = 71.
    const int x = pad + (i % perRow) * (cell + pad), y = pad + (i / perRow) * (cell + pad);
    // The clip is set while units are still pixels, then the scale maps the unit square onto the
    // cell. Clipping keeps round caps and wide strokes out of neighbouring cells, and the restore
    // undoes the move, clip, scale and colour for the next icon.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rectangle(cr, 0, 0, cell, cell);
    cairo_clip(cr);
    cairo_scale(cr, cell, cell);
    rgb(cr, 0xFFFFFF);
    icons()[i].second(cr);
    cairo_restore(cr);
    // Records the same origin and size the icon was just drawn with. Names go in unescaped, so
    // they must not contain quotes, ampersands or angle brackets.
    xml += "  <SubTexture name=\"" + icons()[i].first + "\" x=\"" + std::to_string(x) + "\" y=\"" +
           std::to_string(y) + "\" width=\"" + std::to_string(cell) + "\" height=\"" + std::to_string(cell) +
           "\"/>\n";
  }
  xml += "</TextureAtlas>\n";
  cairo_destroy(cr);
  // Written before the XML because writePng creates the folder if needed, while the ofstream below
  // does not.
  writePng(s, dir / "mainUI.png");
  cairo_surface_destroy(s);
  std::ofstream(dir / "mainUI.xml") << xml;
}

// The application's mark: a rounded square (red) with a play triangle (white).
void drawMark(cairo_t* cr, double cx, double cy, double size, uint32_t plate = 0xFF5F67, uint32_t sign = 0xFFFFFF) {
  roundedRect(cr, cx - size / 2, cy - size / 2, size, size, size * 0.22);
  rgb(cr, plate);
  cairo_fill(cr);
  // The triangle reaches further right than left to keep its centroid near cx: at size 100 its
  // corners lie at -16, -16 and +26, averaging -2.
  cairo_move_to(cr, cx - size * 0.16, cy - size * 0.24);
  cairo_line_to(cr, cx + size * 0.26, cy);
  cairo_line_to(cr, cx - size * 0.16, cy + size * 0.24);
  cairo_close_path(cr);
  rgb(cr, sign);
  cairo_fill(cr);
}

// Leaves its bold face, size and colour set in the context, so text drawn afterwards must choose
// its own.
void drawName(cairo_t* cr, double cx, double baseline, double size, uint32_t color) {
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, size);
  rgb(cr, color);
  centredText(cr, "animora", cx, baseline);
}

void writeSplash(const fs::path& path, int w, int h) {
  writePicture(path, w, h, [w, h](cairo_t* cr) {
    rgb(cr, 0x484646);
    cairo_paint(cr);
    // Sizes follow the width alone, while the vertical position follows the height. At 640 x 960
    // the unit is about 0.853, the mark is 153.6 wide and centred at y = 403.2, and the name's
    // baseline is at 556.8. A taller screen of equal width moves both down without enlarging them.
    const double unit = w / 750.0;
    drawMark(cr, w / 2.0, h * 0.42, 180 * unit);
    drawName(cr, w / 2.0, h * 0.42 + 180 * unit, 64 * unit, 0xFFFFFF);
  });
}

void writeLoading(const fs::path& dir) {
  writePicture(dir / "logo.png", 96, 96, [](cairo_t* cr) { drawMark(cr, 48, 48, 64); });
  writePicture(dir / "ring.png", 140, 140, [](cairo_t* cr) {
    cairo_set_line_width(cr, 8);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    rgb(cr, 0xFFFFFF, 0.25);
    // A faint full ring goes down first and the red arc over it, from twelve o'clock clockwise
    // through 150 degrees. Radius 62 plus half the line width makes 66, leaving 4 pixels to the
    // edge of the canvas.
    cairo_arc(cr, 70, 70, 62, 0, 2 * kPi);
    cairo_stroke(cr);
    rgb(cr, 0xFF5F67);
    cairo_arc(cr, 70, 70, 62, -kPi / 2, kPi / 3);
    cairo_stroke(cr);
  });
}

// The native shell's resource bundle: pictures at one pixel per point.
void writeBundle(const fs::path& dir) {
  fs::create_directories(dir);
  auto picture = [&](const std::string& name, int w, int h, const std::function<void(cairo_t*)>& draw) {
    writePicture(dir / (name + ".png"), w, h, draw);
  };
  // The title logo of the navigation bars: a white mark and the name.
  picture("toplogo", 120, 30, [](cairo_t* cr) {
    // The plate and sign colours are swapped against the defaults, giving a white plate with a red
    // triangle.
    drawMark(cr, 15, 15, 24, 0xFFFFFF, 0xFF5F67);
    drawName(cr, 74, 21, 17, 0xFFFFFF);
  });
  // The back arrow of the account screens' back buttons.
  picture("back", 22, 22, [](cairo_t* cr) {
    rgb(cr, 0xFFFFFF);
    polyline(cr, {{14, 4}, {7, 11}, {14, 18}}, 2.5);
  });
  // The video player's controls: white signs, a lighter grey while pressed.
  for (bool pressed : {false, true}) {
    const uint32_t sign = pressed ? 0xBDBDBD : 0xFFFFFF;
    const std::string hover = pressed ? "_hover" : "";
    picture("playaudio" + hover, 40, 40, [sign](cairo_t* cr) {
      rgb(cr, sign);
      polygon(cr, {{14, 11}, {29, 20}, {14, 29}});
    });
    picture("pause" + hover, 40, 40, [sign](cairo_t* cr) {
      rgb(cr, sign);
      cairo_rectangle(cr, 13, 11, 5, 18);
      cairo_rectangle(cr, 22, 11, 5, 18);
      cairo_fill(cr);
    });
    picture("playback" + hover, 40, 40, [sign](cairo_t* cr) {
      rgb(cr, sign);
      polyline(cr, {{23, 12}, {15, 20}, {23, 28}}, 2.5);
    });
    // This pair does not follow the `_hover` suffix of the other controls: the pressed picture is
    // named "full copy".
    picture(pressed ? "full copy" : "full", 40, 40, [sign](cairo_t* cr) {
      cairo_set_line_width(cr, 2);
      rgb(cr, sign);
      // The low bit of `corner` picks right over left and the next bit bottom over top. The
      // offsets point inwards, so corner 3 runs (23, 29), (29, 29), (29, 23), and the four
      // brackets are stroked together.
      for (int corner = 0; corner < 4; ++corner) {
        const double x = corner % 2 ? 29 : 11, y = corner / 2 ? 29 : 11;
        const double dx = corner % 2 ? -6 : 6, dy = corner / 2 ? -6 : 6;
        cairo_move_to(cr, x + dx, y);
        cairo_line_to(cr, x, y);
        cairo_line_to(cr, x, y + dy);
      }
      cairo_stroke(cr);
    });
  }
  // The player's bar backgrounds: black fading out towards the picture.
  for (bool top : {true, false}) {
    picture(top ? "topVediobackground" : "downVediobackground", 4, 44, [top](cairo_t* cr) {
      // The gradient runs down the full height of 44 and does not vary sideways, so a few columns
      // are enough to hold it.
      cairo_pattern_t* fade = cairo_pattern_create_linear(0, 0, 0, 44);
      cairo_pattern_add_color_stop_rgba(fade, 0, 0, 0, 0, top ? 0.7 : 0);
      cairo_pattern_add_color_stop_rgba(fade, 1, 0, 0, 0, top ? 0 : 0.7);
      cairo_set_source(cr, fade);
      cairo_paint(cr);
      // The context holds its own reference to the pattern, so this gives up just the one taken at
      // creation.
      cairo_pattern_destroy(fade);
    });
  }
  // The login screen's buttons: rounded bars with their words, and the
  // agreement check box, ticked and not.
  auto wordButton = [](cairo_t* cr, double w, double h, uint32_t fill, uint32_t border, uint32_t ink,
                       const char* words) {
    const double r = 8;
    cairo_new_sub_path(cr);
    // The outline is inset by 1 because the border, 2 wide, is centred on it; its outer half then
    // ends exactly at the canvas edge instead of being cut off.
    cairo_arc(cr, w - r - 1, r + 1, r, -kPi / 2, 0);
    cairo_arc(cr, w - r - 1, h - r - 1, r, 0, kPi / 2);
    cairo_arc(cr, r + 1, h - r - 1, r, kPi / 2, kPi);
    cairo_arc(cr, r + 1, r + 1, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
    rgb(cr, fill);
    // Preserving the path lets the same outline be stroked as the border; a plain fill would clear
    // it.
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 2);
    rgb(cr, border);
    cairo_stroke(cr);
    cairo_select_font_face(cr, "Noto Sans CJK SC", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, h * 0.36);
    cairo_text_extents_t e;
    cairo_text_extents(cr, words, &e);
    // Centres the ink box both ways. y_bearing is normally negative, from the baseline up to the
    // top of the ink: with h 60, height 20 and bearing -17 the baseline is 30 - 10 + 17 = 37, and
    // the ink spans 20 to 40.
    cairo_move_to(cr, w / 2 - e.width / 2 - e.x_bearing, h / 2 - e.height / 2 - e.y_bearing);
    rgb(cr, ink);
    cairo_show_text(cr, words);
  };
  picture("登录按钮", 160, 60, [&](cairo_t* cr) { wordButton(cr, 160, 60, 0xF65C58, 0xF65C58, 0xFFFFFF, "登录"); });
  picture("注册按钮", 160, 60, [&](cairo_t* cr) { wordButton(cr, 160, 60, 0xFFFFFF, 0xF65C58, 0xF65C58, "注册"); });
  picture("微信登陆按钮", 320, 40,
          [&](cairo_t* cr) { wordButton(cr, 320, 40, 0x3CB034, 0x3CB034, 0xFFFFFF, "微信登录"); });
  for (bool ticked : {true, false}) {
    picture(ticked ? "勾选" : "未勾选", 12, 12, [ticked](cairo_t* cr) {
      // The half-pixel offset makes the 1-wide border cover whole pixels, 0 to 1 and 11 to 12,
      // instead of blurring over two.
      cairo_rectangle(cr, 0.5, 0.5, 11, 11);
      rgb(cr, ticked ? 0xF65C58 : 0xFFFFFF);
      cairo_fill_preserve(cr);
      cairo_set_line_width(cr, 1);
      rgb(cr, ticked ? 0xF65C58 : 0x979797);
      cairo_stroke(cr);
      // Leaves just this drawing function; the unticked box is complete here and is still written
      // by writePicture.
      if (!ticked) return;
      cairo_set_line_width(cr, 1.6);
      rgb(cr, 0xFFFFFF);
      trace(cr, {{2.5, 6}, {5, 8.5}, {9.5, 3.5}});
      cairo_stroke(cr);
    });
  }
  // The home screen's create button: a red disc with a white plus.
  picture("add", 50, 50, [](cairo_t* cr) {
    rgb(cr, 0xFF5E60);
    cairo_arc(cr, 25, 25, 24, 0, 2 * kPi);
    cairo_fill(cr);
    rgb(cr, 0xFFFFFF);
    // The two bars are centred on (25, 25) and overlap there. Both are wound the same way, so the
    // default fill rule keeps the crossing filled.
    cairo_rectangle(cr, 23, 13, 4, 24);
    cairo_rectangle(cr, 13, 23, 24, 4);
    cairo_fill(cr);
  });
  // The home tab bar's icons, grey, and red while their tab is selected.
  for (bool selected : {false, true}) {
    const uint32_t ink = selected ? 0xFF5E60 : 0x9E9E9E;
    const std::string hover = selected ? "_hover" : "";
    auto line = [ink](cairo_t* cr) {
      pen(cr, 2.2);
      rgb(cr, ink);
    };
    // Each icon's canvas has the proportions of the box the tab bar shows it
    // in (aspect-fit), with the 26-point glyph drawn at one size in its
    // middle, so that the four glyphs come out equally large.
    auto icon = [&](const std::string& name, int w, int h, const std::function<void(cairo_t*)>& glyph) {
      picture(name, w, h, [w, h, glyph](cairo_t* cr) {
        constexpr double kGlyph = 22;
        // Centres a 22-pixel square on the canvas, then maps 26 glyph units onto it. On the 23 x
        // 38 canvas the shift is (0.5, 8), and the 2.2 pen comes out about 1.86 pixels wide.
        cairo_translate(cr, (w - kGlyph) / 2, (h - kGlyph) / 2);
        cairo_scale(cr, kGlyph / 26, kGlyph / 26);
        glyph(cr);
      });
    };
    icon("myhome" + hover, 23, 38, [line](cairo_t* cr) {
      line(cr);
      trace(cr, {{3, 12}, {13, 3}, {23, 12}});
      trace(cr, {{6, 10}, {6, 23}, {20, 23}, {20, 10}});
      trace(cr, {{11, 23}, {11, 16}, {15, 16}, {15, 23}});
      cairo_stroke(cr);
    });
    icon("moments" + hover, 37, 37, [line](cairo_t* cr) {
      line(cr);
      cairo_arc(cr, 10, 9, 4, 0, 2 * kPi);
      // Each arc is stroked before the next is added, since cairo_arc would otherwise draw a line
      // from the end of the previous one to its start.
      cairo_stroke(cr);
      cairo_arc(cr, 10, 24, 8, kPi, 2 * kPi);
      cairo_stroke(cr);
      cairo_arc(cr, 18, 8, 3, -kPi / 2, kPi / 2);
      cairo_stroke(cr);
      cairo_arc(cr, 19, 21, 6, -kPi / 2, 0);
      cairo_stroke(cr);
    });
    icon("discover" + hover, 25, 38, [line](cairo_t* cr) {
      line(cr);
      cairo_arc(cr, 13, 13, 10, 0, 2 * kPi);
      cairo_stroke(cr);
      // A slanted diamond centred on (13, 13), the middle of the ring, and filled in the same ink.
      polygon(cr, {{17.5, 8.5}, {14.5, 14.5}, {8.5, 17.5}, {11.5, 11.5}});
    });
    icon("me" + hover, 27, 39, [line](cairo_t* cr) {
      line(cr);
      cairo_arc(cr, 13, 9, 5, 0, 2 * kPi);
      cairo_stroke(cr);
      cairo_arc(cr, 13, 25, 9, kPi, 2 * kPi);
      cairo_stroke(cr);
    });
  }
  // The new-feature pages "1" to "3": a full screen each, a coloured ground
  // with the mark, a few words and, on the last, the start sign low down.
  const uint32_t grounds[3] = {0xFF5E60, 0xFFA04A, 0x4AA8FF};
  const char* words[3] = {"\u521b\u4f5c\u4f60\u7684\u52a8\u753b", "\u8ba9\u89d2\u8272\u52a8\u8d77\u6765",
                          "\u5206\u4eab\u7ed9\u670b\u53cb"};
  for (int page = 0; page < 3; ++page) {
    // The lambda can capture `page` by reference because writePicture runs it before the call
    // returns, while the loop variable still has this value.
    picture(std::to_string(page + 1).c_str(), 375, 667, [&](cairo_t* cr) {
      rgb(cr, grounds[page]);
      cairo_paint(cr);
      drawMark(cr, 187.5, 220, 110, 0xFFFFFF, grounds[page]);
      cairo_select_font_face(cr, "Noto Sans CJK SC", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
      cairo_set_font_size(cr, 28);
      rgb(cr, 0xFFFFFF);
      centredText(cr, words[page], 187.5, 360);
      for (int dot = 0; dot < 3; ++dot) {
        // The dots stand at 167.5, 187.5 and 207.5, centred on the middle of the 375-wide page.
        cairo_arc(cr, 167.5 + dot * 20, 400, 4, 0, 2 * kPi);
        rgb(cr, 0xFFFFFF, dot == page ? 1 : 0.45);
        cairo_fill(cr);
      }
      if (page == 2) {
        // The sign spans 112.5 to 262.5, centred on 187.5, and its radius of 22 is half the
        // height, which rounds the ends fully. The face chosen above stays in force, so just the
        // size is changed for its words.
        roundedRect(cr, 112.5, 500, 150, 44, 22);
        cairo_set_line_width(cr, 2);
        rgb(cr, 0xFFFFFF);
        cairo_stroke(cr);
        cairo_set_font_size(cr, 18);
        centredText(cr, "\u5f00\u59cb\u8fdb\u5165", 187.5, 528);
      }
    });
  }
}

// The pictures of the shell's page containers: the loading view's mark and
// ring, the no-network view's picture (normal and pressed) and the comment
// page's login prompt.
void writePagePictures(const fs::path& dir) {
  fs::create_directories(dir);
  auto picture = [&](const std::string& name, int w, int h, const std::function<void(cairo_t*)>& draw) {
    writePicture(dir / (name + ".png"), w, h, draw);
  };
  picture("loading_logo", 50, 60, [](cairo_t* cr) { drawMark(cr, 25, 30, 26); });
  picture("loading_ring", 90, 90, [](cairo_t* cr) {
    cairo_set_line_width(cr, 4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    rgb(cr, 0xFF5F67);
    // Runs clockwise from twelve to nine o'clock, leaving a quarter of the ring open. Radius 40
    // plus half the line width is 42, inside the 45 available.
    cairo_arc(cr, 45, 45, 40, -kPi / 2, kPi);
    cairo_stroke(cr);
  });
  for (bool pressed : {false, true}) {
    picture(pressed ? "404" : "404_hover", 160, 120, [pressed](cairo_t* cr) {
      // A cloud with a cut through it.
      rgb(cr, pressed ? 0x9E9E9E : 0xC8C8C8);
      cairo_arc(cr, 60, 66, 24, 0, 2 * kPi);
      cairo_arc(cr, 92, 56, 30, 0, 2 * kPi);
      cairo_fill(cr);
      roundedRect(cr, 36, 66, 88, 28, 14);
      cairo_fill(cr);
      cairo_set_line_width(cr, 5);
      // The cut is painted opaque white rather than erased, so it looks like a gap where the
      // picture is shown on white.
      rgb(cr, 0xFFFFFF);
      cairo_move_to(cr, 62, 40);
      cairo_line_to(cr, 98, 100);
      cairo_stroke(cr);
    });
  }
  // The comment page's login prompt: a red pill with a figure and the word
  // that says what a tap does.
  picture("logop_copy", 160, 60, [](cairo_t* cr) {
    rgb(cr, 0xFF5F67);
    roundedRect(cr, 0, 0, 160, 60, 30);
    cairo_fill(cr);
    rgb(cr, 0xFFFFFF);
    cairo_arc(cr, 50, 23, 7, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_arc(cr, 50, 44, 12, kPi, 2 * kPi);
    cairo_fill(cr);
    const char* words = "\u767b\u5f55";  // log in
    cairo_select_font_face(cr, "Noto Sans CJK SC", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 22);
    cairo_text_extents_t e;
    cairo_text_extents(cr, words, &e);
    // The words are aligned left, not centred: taking off x_bearing puts their first ink at x =
    // 72, right of the figure, which ends at 62. Vertically the ink box is centred on 30, the
    // middle of the pill.
    cairo_move_to(cr, 72 - e.x_bearing, 30 - e.height / 2 - e.y_bearing);
    cairo_show_text(cr, words);
  });
}

void writeTitleCard(const fs::path& path, uint32_t background, bool ending) {
  writePicture(
      path, 640, 360,
      [background, ending](cairo_t* cr) {
        rgb(cr, background);
        cairo_paint(cr);
        // The ending card swaps the mark's colours. main passes 0xFF5F67 as its background, the
        // same as the default plate, so an unswapped plate would vanish into it.
        if (ending)
          drawMark(cr, 320, 150, 110, 0xFFFFFF, background);
        else
          drawMark(cr, 320, 160, 110);
        drawName(cr, 320, ending ? 260 : 280, 44, 0xFFFFFF);
        if (ending) {
          // Needed because drawName left the bold face and its larger size selected.
          cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
          cairo_set_font_size(cr, 22);
          rgb(cr, 0xF4F2F2);
          centredText(cr, "made with animora", 320, 310);
        }
      },
      CAIRO_FORMAT_RGB24);
}

}  // namespace

// Handles the profiles in the order given and then the fixed pictures, so a bad profile stops the
// run before any splash or bundle picture is drawn. Files already written stay in place. Returns 2
// for too few arguments, 1 for an exception and 0 on success.
int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: animora_uigen <out> <cards> <profile>=<scale> [...]\n");
    return 2;
  }
  try {
    const fs::path out = argv[1];
    const fs::path cards = argv[2];
    for (int i = 3; i < argc; ++i) {
      std::string arg = argv[i];
      size_t eq = arg.find('=');
      if (eq == std::string::npos) throw std::invalid_argument("profile needs a scale: " + arg);
      // std::stod throws when no number follows the equals sign, and the handler below reports it
      // like the other errors.
      const double scale = std::stod(arg.substr(eq + 1));
      // Written as a negated range so that NaN is refused too, since it fails both comparisons.
      if (!(scale > 0 && scale < 8)) throw std::invalid_argument("scale out of range: " + arg);
      fs::path dir = out / "ui" / arg.substr(0, eq);
      // writeIntroPictures creates no folders itself and depends on this one being there.
      fs::create_directories(dir);
      writeAtlas(dir, scale);
      // The profile's screen: 1080 design pixels wide at its scale (750 x 1334
      // for the phone, 1242 x 2208 for the large phone).
      const int screenWidth = static_cast<int>(std::lround(1080 * scale));
      // The phone width is a special case because 750 * 16 / 9 rounds to 1333, one short of its
      // 1334 rows. The general rule suits the large phone: scale 1.15 gives 1242, and 1242 * 16 /
      // 9 is exactly 2208.
      const int screenHeight = screenWidth == 750 ? 1334 : static_cast<int>(std::lround(screenWidth * 16 / 9.0));
      uigen::writeIntroPictures(dir, screenWidth, screenHeight);
    }
    writeSplash(out / "splash/Default@2x.png", 640, 960);
    writeSplash(out / "splash/Default-568h@2x.png", 640, 1136);
    writeSplash(out / "splash/Default-375w-667h@2x.png", 750, 1334);
    writeSplash(out / "splash/Default-414w-736h@3x.png", 1242, 2208);
    writeLoading(out / "assets/loading");
    writeBundle(out / "KestrovaBundle.bundle");
    // Shares its folder with writeBundle, so a picture name used in both would overwrite the
    // earlier file.
    writePagePictures(out / "KestrovaBundle.bundle");
    writeTitleCard(cards / "runin.png", 0x484646, false);
    writeTitleCard(cards / "runout.png", 0xFF5F67, true);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "animora_uigen: %s\n", e.what());
    return 1;
  }
  return 0;
}
