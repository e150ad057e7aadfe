#pragma once
// A text laid out once and drawn as often as needed: the Pango layout of a
// text in a style, wrapped at a width (0: not wrapped), with its logical
// extents (where lines and alignment put it) and ink extents (what the
// glyphs cover), in points relative to the layout's top-left. Made by
// TextRenderer::layout; not changed after that.

#include <string>

#include "platform/runtime/Rectangle.h"
#include "platform/scene/TextRenderer.h"

typedef struct _PangoLayout PangoLayout;

namespace platform {

class TextLayout {
 public:
  // Takes over a reference to layout.
  TextLayout(PangoLayout* layout, const TextStyle& style, double wrapWidth);
  ~TextLayout();
  TextLayout(const TextLayout&) = delete;
  TextLayout& operator=(const TextLayout&) = delete;

  PangoLayout* pango() const { return layout_; }
  const TextStyle& style() const { return style_; }
  double wrapWidth() const { return wrapWidth_; }
  const Rectangle& logical() const { return logical_; }
  const Rectangle& ink() const { return ink_; }

 private:
  PangoLayout* layout_;
  TextStyle style_;
  double wrapWidth_;
  Rectangle logical_;
  Rectangle ink_;
};

}  // namespace platform
