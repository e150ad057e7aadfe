#pragma once
// Lays out and draws text with Pango on the fonts this program ships a
// configuration for: only the installed DejaVu and Noto CJK fonts are used,
// "黑体" and "simhei" map to Noto Sans CJK SC (with lines one em high, as the
// face they name has), "Verdana" and unknown names to
// DejaVu Sans with Noto Sans CJK SC for Chinese; hinting is off, so text
// renders the same on every machine with those font packages.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/runtime/Rectangle.h"

typedef struct _cairo cairo_t;

namespace platform {

class TextLayout;

struct TextStyle {
  std::string font = "Verdana";
  double size = 12;  // pixels (points of the drawing space)
  uint32_t color = 0x000000;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  std::string align = "left";  // "left", "center", "right", "justify"
  double leading = 0;          // extra space between lines
  double letterSpacing = 0;
};

class TextRenderer {
 public:
  // Loads the font configuration (once). When the font files are missing,
  // a trace line says so and the system's fonts are used instead; throws
  // std::runtime_error only when no font map can be made at all.
  static void ensureFonts();

  // Size of the laid-out text; wrapWidth <= 0 lays out without wrapping.
  static Rectangle measure(const std::string& text, const TextStyle& style, double wrapWidth);
  // The text laid out, to be drawn any number of times.
  static std::shared_ptr<const TextLayout> layout(const std::string& text, const TextStyle& style,
                                                  double wrapWidth);
  // Draws text into box (wrapping at its width when wrap is set), aligned
  // horizontally by the style and vertically by vAlign ("top", "center",
  // "bottom"), starting at the box's top-left in the current transform.
  static void draw(cairo_t* cr, const std::string& text, const TextStyle& style, const Rectangle& box,
                   const std::string& vAlign, bool wrap, double alpha);
  // The same with text laid out before (at the box's width when wrapped),
  // in the colour given; the box clips only where the glyphs reach out of it.
  static void drawLayout(cairo_t* cr, const TextLayout& layout, const Rectangle& box,
                         const std::string& vAlign, uint32_t color, double alpha);

  // The font family actually chosen for a requested name (diagnostics, tests).
  static std::string resolveFamily(const std::string& requested, const std::string& sampleText = "A");
};

}  // namespace platform
