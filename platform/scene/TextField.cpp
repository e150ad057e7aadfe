/*
 * Lays text out lazily and derives its box, text position and drawing from the cached layout.
 * Setters for values that affect measuring drop the cache through change(), while colour, vertical
 * alignment and border are applied at draw time and leave it alone. Measuring and drawing go
 * through box() instead of the stored size, since autoSize may replace that by the measured text.
 */
#include "platform/scene/TextField.h"

#include <algorithm>

#include "platform/scene/Painter.h"

namespace platform {

namespace {
constexpr double kGutter = 2.0;
}

const ClassInfo& TextField::staticClassInfo() {
  static const ClassInfo info = ClassBuilder<TextField>("TextField", &DisplayObject::staticClassInfo())
                                    .prop("text", &TextField::text, &TextField::setText)
                                    .prop("fontName", &TextField::fontName, &TextField::setFontName)
                                    .prop("fontSize", &TextField::fontSize, &TextField::setFontSize)
                                    .prop("color", &TextField::color, &TextField::setColor)
                                    .prop("bold", &TextField::bold, &TextField::setBold)
                                    .prop("italic", &TextField::italic, &TextField::setItalic)
                                    .prop("underline", &TextField::underline, &TextField::setUnderline)
                                    .prop("hAlign", &TextField::hAlign, &TextField::setHAlign)
                                    .prop("vAlign", &TextField::vAlign, &TextField::setVAlign)
                                    .prop("border", &TextField::border, &TextField::setBorder)
                                    .prop("autoScale", &TextField::autoScale, &TextField::setAutoScale)
                                    .prop("autoSize", &TextField::autoSize, &TextField::setAutoSize)
                                    .prop("kerning", &TextField::kerning, &TextField::setKerning)
                                    .prop("batchable", &TextField::batchable, &TextField::setBatchable)
                                    .build();
  return info;
}

TextField::TextField(double width, double height, std::string text, std::string fontName, double fontSize,
                     uint32_t color, bool bold)
    : text_(std::move(text)), boxWidth_(width), boxHeight_(height) {
  style_.font = std::move(fontName);
  style_.size = fontSize;
  style_.color = color & 0xffffff;
  style_.bold = bold;
  style_.align = "center";
}

TextField::~TextField() = default;

const std::shared_ptr<const TextLayout>& TextField::layout() const {
  if (layout_) return layout_;
  // Shrinking works on a copy, so fontSize() keeps returning the size that was set.
  TextStyle st = style_;
  double wrapWidth = wraps() ? boxWidth_ - 2 * kGutter : 0;
  layout_ = TextRenderer::layout(text_, st, wrapWidth);
  if (autoScale_ && !text_.empty() && (autoSize_ == "none" || autoSize_.empty())) {
    double maxW = boxWidth_ - 2 * kGutter, maxH = boxHeight_ - 2 * kGutter;
    // Each step costs a full layout: going from 12 down to 4 takes eight more. A size of 4 or less
    // is left alone, and 4.5 can end at 3.5. Text that still does not fit keeps the last size.
    while (st.size > 4) {
      const Rectangle& m = layout_->logical();
      if (m.height <= maxH && m.width <= maxW) break;
      st.size -= 1;
      layout_ = TextRenderer::layout(text_, st, wrapWidth);
    }
  }
  return layout_;
}

Rectangle TextField::box() const {
  if (autoSize_ == "none" || autoSize_.empty()) return Rectangle(0, 0, boxWidth_, boxHeight_);
  const Rectangle& m = layout()->logical();
  // Text measuring 50 x 14 in a 100 x 30 box gives 54 x 30 for "horizontal", 100 x 18 for
  // "vertical" and 54 x 18 for "bothDirections".
  double w = wraps() ? boxWidth_ : m.width + 2 * kGutter;
  double h = autoSize_ == "horizontal" ? boxHeight_ : m.height + 2 * kGutter;
  return Rectangle(0, 0, w, h);
}

double TextField::width() const {
  return box().width * std::abs(scaleX());
}
void TextField::setWidth(double w) {
  // Takes the scaled width, so the scale is divided out: 200 at scaleX 2 stores 100. A scale of 0
  // stores the value as given.
  change(boxWidth_, scaleX() != 0 ? w / std::abs(scaleX()) : w);
}
double TextField::height() const {
  return box().height * std::abs(scaleY());
}
void TextField::setHeight(double h) {
  change(boxHeight_, scaleY() != 0 ? h / std::abs(scaleY()) : h);
}

Rectangle TextField::textBounds() const {
  Rectangle b = box();
  if (text_.empty()) return Rectangle(b.width / 2, b.height / 2, 0, 0);
  const auto& laidOut = layout();
  double innerW = b.width - 2 * kGutter, innerH = b.height - 2 * kGutter;
  const Rectangle& m = laidOut->logical();
  // Text larger than the space inside the gutter is reported cut to it, so the offsets below do
  // not go negative.
  double w = std::min(m.width, innerW), h = std::min(m.height, innerH);
  double x = kGutter, y = kGutter;
  const std::string& align = laidOut->style().align;
  // Other values, "left" among them, keep the gutter offset. Text 40 wide centred in a 100-wide
  // box has innerW 96 and starts at 2 + (96 - 40) / 2 = 30.
  if (align == "center")
    x = kGutter + (innerW - w) / 2;
  else if (align == "right")
    x = kGutter + innerW - w;
  if (vAlign_ == "center")
    y = kGutter + (innerH - h) / 2;
  else if (vAlign_ == "bottom")
    y = kGutter + innerH - h;
  return Rectangle(x, y, w, h);
}

Rectangle TextField::getBounds(const DisplayObject* targetSpace) const {
  return getTransformationMatrix(targetSpace).transformBounds(box());
}

void TextField::render(Painter& painter, double parentAlpha) {
  double a = parentAlpha * alpha();
  // Written so that a NaN alpha also draws nothing; an empty field still draws its border.
  if (!(a > 0) || (text_.empty() && !border_)) return;
  std::shared_ptr<const TextLayout> laidOut = text_.empty() ? nullptr : layout();
  Rectangle b = box();
  Rectangle inner(kGutter, kGutter, b.width - 2 * kGutter, b.height - 2 * kGutter);
  // Captures copies and a shared layout instead of this, so the callback does not depend on the
  // field staying unchanged or alive until it runs.
  painter.drawVector(
      [laidOut, inner, vAlign = vAlign_, color = style_.color, border = border_, b, a](cairo_t* cr) {
        if (laidOut) TextRenderer::drawLayout(cr, *laidOut, inner, vAlign, color, a);
        if (border) {
          cairo_set_source_rgba(cr, ((color >> 16) & 0xff) / 255.0, ((color >> 8) & 0xff) / 255.0,
                                (color & 0xff) / 255.0, a);
          cairo_set_line_width(cr, 1.0);
          // Half a point in, the one-point line covers 99 to 100 at the right of a 100-wide box
          // and stays inside it.
          cairo_rectangle(cr, 0.5, 0.5, b.width - 1, b.height - 1);
          cairo_stroke(cr);
        }
      });
}

}  // namespace platform
