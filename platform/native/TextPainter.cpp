#include "platform/native/TextPainter.h"

#include <cairo.h>

#include "platform/scene/TextRenderer.h"

namespace platform::native {

namespace {
platform::TextStyle styleOf(const Font& font, const Color& color, TextAlignment alignment) {
  platform::TextStyle s;
  s.font = "Verdana";
  s.size = font.size;
  s.bold = font.bold;
  s.color = color.rgbValue();
  s.align = alignment == TextAlignment::Center ? "center" : alignment == TextAlignment::Right ? "right" : "left";
  return s;
}
}  // namespace

void TextPainter::draw(cairo_t* cr, const std::string& text, const Font& font, const Color& color, const Rect& box,
                       TextAlignment alignment, bool wrap) {
  if (text.empty() || color.isClear() || box.width <= 0 || box.height <= 0) return;
  cairo_save(cr);
  cairo_rectangle(cr, box.x, box.y, box.width, box.height);
  cairo_clip(cr);
  platform::TextRenderer::draw(cr, text, styleOf(font, color, alignment),
                               platform::Rectangle(box.x, box.y, box.width, box.height), "center", wrap, color.alpha);
  cairo_restore(cr);
}

Size TextPainter::measure(const std::string& text, const Font& font, double wrapWidth) {
  auto r = platform::TextRenderer::measure(text, styleOf(font, Color::black(), TextAlignment::Left), wrapWidth);
  return {r.width, r.height};
}

}  // namespace platform::native
