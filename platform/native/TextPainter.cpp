/*
 * Lays text out through the scene's TextRenderer and paints it clipped to a box. Both ways of
 * drawing and the measuring build their style in styleOf, so they agree on font and size. Text
 * without spans takes the short path; with spans, the Pango layout is made first, given extra
 * attributes by byte range, and then drawn.
 */
#include "platform/native/TextPainter.h"

#include <algorithm>
#include <cmath>

#include <cairo.h>
#include <pango/pangocairo.h>

#include "platform/scene/TextLayout.h"
#include "platform/scene/TextRenderer.h"

namespace platform::native {

namespace {
// The style takes only the colour's RGB value; the drawing methods hand the alpha to the renderer
// separately.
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

void TextPainter::draw(cairo_t* cr, const std::string& text, const Font& font, const Color& color, const Rect& box,
                       TextAlignment alignment, bool wrap, const std::vector<TextSpan>& spans) {
  if (spans.empty()) {
    draw(cr, text, font, color, box, alignment, wrap);
    return;
  }
  if (text.empty() || box.width <= 0 || box.height <= 0) return;
  // A width of 0 stands for no wrapping.
  auto laidOut = platform::TextRenderer::layout(text, styleOf(font, color, alignment), wrap ? box.width : 0);
  // Colours change no extent: the layout's measures stay as they were.
  PangoLayout* layout = laidOut->pango();
  PangoAttrList* attrs = pango_layout_get_attributes(layout);
  // The list returned by the layout belongs to the layout, so a copy is extended; a layout without
  // attributes gives null and starts a new list.
  attrs = attrs ? pango_attr_list_copy(attrs) : pango_attr_list_new();
  for (const TextSpan& span : spans) {
    if (span.byteStart >= text.size() || span.byteLength == 0) continue;
    // Pango's colour channels run from 0 to 65535. A value of 0.5 gives 32767.5, rounded to 32768,
    // and values outside 0 to 1 are clamped first.
    const auto channel = [](double v) { return static_cast<guint16>(std::lround(std::clamp(v, 0.0, 1.0) * 65535.0)); };
    PangoAttribute* fg = pango_attr_foreground_new(channel(span.color.red), channel(span.color.green),
                                                   channel(span.color.blue));
    fg->start_index = static_cast<guint>(span.byteStart);
    // The end is cut at the text's length: in a text of 10 bytes, a span from 8 with length 5 ends
    // at 10.
    fg->end_index = static_cast<guint>(std::min(text.size(), span.byteStart + span.byteLength));
    // The list takes ownership of the attribute, so it is not freed here.
    pango_attr_list_insert(attrs, fg);
    if (span.underline) {
      PangoAttribute* line = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
      line->start_index = fg->start_index;
      line->end_index = fg->end_index;
      pango_attr_list_insert(attrs, line);
    }
  }
  pango_layout_set_attributes(layout, attrs);
  // The layout holds its own reference to the list by now; this drops the one taken above.
  pango_attr_list_unref(attrs);
  cairo_save(cr);
  cairo_rectangle(cr, box.x, box.y, box.width, box.height);
  cairo_clip(cr);
  platform::TextRenderer::drawLayout(cr, *laidOut, platform::Rectangle(box.x, box.y, box.width, box.height), "center",
                                     color.rgbValue(), color.alpha);
  cairo_restore(cr);
}

// Colour and alignment are fixed here because the caller asks only for the size.
Size TextPainter::measure(const std::string& text, const Font& font, double wrapWidth) {
  auto r = platform::TextRenderer::measure(text, styleOf(font, Color::black(), TextAlignment::Left), wrapWidth);
  return {r.width, r.height};
}

}  // namespace platform::native
