#pragma once
// Draws and measures the text of views with the program's fonts (the
// scene's text renderer: DejaVu Sans, Chinese in Noto Sans CJK), sizes in
// points of the current transform.

#include <string>

#include "platform/native/Color.h"
#include "platform/native/Font.h"
#include "platform/native/Geometry.h"

typedef struct _cairo cairo_t;

namespace platform::native {

enum class TextAlignment { Left, Center, Right };

class TextPainter {
 public:
  // One line (wrap false: cut at the box) or wrapped at the box's width;
  // centred vertically in the box.
  static void draw(cairo_t* cr, const std::string& text, const Font& font, const Color& color, const Rect& box,
                   TextAlignment alignment, bool wrap);
  static Size measure(const std::string& text, const Font& font, double wrapWidth = 0);
};

}  // namespace platform::native
