/*
 * Reads a Pango layout's extents once, at construction, and turns them into points, so that later
 * draws need not measure again.
 */
#include "platform/scene/TextLayout.h"

#include <pango/pangocairo.h>

namespace platform {

TextLayout::TextLayout(PangoLayout* layout, const TextStyle& style, double wrapWidth)
    : layout_(layout), style_(style), wrapWidth_(wrapWidth) {
  PangoRectangle ink, logical;
  pango_layout_get_extents(layout_, &ink, &logical);
  // Dividing as double keeps the fractions: 1536 Pango units become 1.5 points.
  auto toPoints = [](const PangoRectangle& r) {
    return Rectangle(r.x / double(PANGO_SCALE), r.y / double(PANGO_SCALE), r.width / double(PANGO_SCALE),
                     r.height / double(PANGO_SCALE));
  };
  logical_ = toPoints(logical);
  ink_ = toPoints(ink);
}

TextLayout::~TextLayout() {
  g_object_unref(layout_);
}

}  // namespace platform
