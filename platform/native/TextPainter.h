#pragma once
// Draws and measures the text of views with the program's fonts (the
// scene's text renderer: DejaVu Sans, Chinese in Noto Sans CJK), sizes in
// points of the current transform.

#include <string>
#include <vector>

#include "platform/native/Color.h"
#include "platform/native/Font.h"
#include "platform/native/Geometry.h"
#include "platform/native/TextSpan.h"

typedef struct _cairo cairo_t;

namespace platform::native {

enum class TextAlignment { Left, Center, Right };

class TextPainter {
 public:
  // One line (wrap false: cut at the box) or wrapped at the box's width;
  // centred vertically in the box.
  static void draw(cairo_t* cr, const std::string& text, const Font& font, const Color& color, const Rect& box,
                   TextAlignment alignment, bool wrap);
  // The same with runs in colours of their own (the rest in color).
  static void draw(cairo_t* cr, const std::string& text, const Font& font, const Color& color, const Rect& box,
                   TextAlignment alignment, bool wrap, const std::vector<TextSpan>& spans);
  static Size measure(const std::string& text, const Font& font, double wrapWidth = 0);
};

}  // namespace platform::native
