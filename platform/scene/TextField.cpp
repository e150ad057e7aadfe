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

Rectangle TextField::box() const {
  if (autoSize_ == "none" || autoSize_.empty()) return Rectangle(0, 0, boxWidth_, boxHeight_);
  Rectangle m = TextRenderer::measure(text_, style_, wraps() ? boxWidth_ - 2 * kGutter : 0);
  double w = wraps() ? boxWidth_ : m.width + 2 * kGutter;
  double h = autoSize_ == "horizontal" ? boxHeight_ : m.height + 2 * kGutter;
  return Rectangle(0, 0, w, h);
}

double TextField::width() const {
  return box().width * std::abs(scaleX());
}
void TextField::setWidth(double w) {
  boxWidth_ = scaleX() != 0 ? w / std::abs(scaleX()) : w;
}
double TextField::height() const {
  return box().height * std::abs(scaleY());
}
void TextField::setHeight(double h) {
  boxHeight_ = scaleY() != 0 ? h / std::abs(scaleY()) : h;
}

TextStyle TextField::effectiveStyle() const {
  TextStyle st = style_;
  if (autoScale_ && !text_.empty() && (autoSize_ == "none" || autoSize_.empty())) {
    double maxW = boxWidth_ - 2 * kGutter, maxH = boxHeight_ - 2 * kGutter;
    while (st.size > 4) {
      Rectangle m = TextRenderer::measure(text_, st, maxW);
      if (m.height <= maxH && m.width <= maxW) break;
      st.size -= 1;
    }
  }
  return st;
}

Rectangle TextField::textBounds() const {
  Rectangle b = box();
  if (text_.empty()) return Rectangle(b.width / 2, b.height / 2, 0, 0);
  TextStyle st = effectiveStyle();
  double innerW = b.width - 2 * kGutter, innerH = b.height - 2 * kGutter;
  Rectangle m = TextRenderer::measure(text_, st, wraps() ? innerW : 0);
  double w = std::min(m.width, innerW), h = std::min(m.height, innerH);
  double x = kGutter, y = kGutter;
  if (st.align == "center")
    x = kGutter + (innerW - w) / 2;
  else if (st.align == "right")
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
  cairo_t* cr = painter.cairo();
  Rectangle b = box();
  TextRenderer::draw(cr, text_, effectiveStyle(),
                     Rectangle(kGutter, kGutter, b.width - 2 * kGutter, b.height - 2 * kGutter), vAlign_,
                     wraps(), a);
  if (border_) {
    cairo_save(cr);
    cairo_set_source_rgba(cr, ((style_.color >> 16) & 0xff) / 255.0, ((style_.color >> 8) & 0xff) / 255.0,
                          (style_.color & 0xff) / 255.0, a);
    cairo_set_line_width(cr, 1.0);
    cairo_rectangle(cr, 0.5, 0.5, b.width - 1, b.height - 1);
    cairo_stroke(cr);
    cairo_restore(cr);
  }
}

}  // namespace platform
