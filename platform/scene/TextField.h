#pragma once
// A box of text on the scene graph. The box (width x height, set directly,
// not through the scale) holds the text wrapped at its width inside a
// 2-point gutter, aligned horizontally ("left", "center", "right") and
// vertically ("top", "center", "bottom"); an optional one-point border in
// the text colour outlines the box. autoScale shrinks the font until the
// text fits. autoSize ("none", "horizontal", "vertical", "bothDirections")
// makes the box follow the text instead: horizontally the text stays on one
// line and the box is as wide as it, vertically the box is as high as the
// text wrapped at the box width (autoScale then has no effect). kerning,
// batchable and nativeFilters are kept for callers; this renderer always
// kerns, draws every text field on its own and applies no native filters.
// The text is laid out again only when the text, its format, autoScale,
// autoSize or the box size changed.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/DisplayObject.h"
#include "platform/scene/TextLayout.h"
#include "platform/scene/TextRenderer.h"

namespace platform {

class TextField : public DisplayObject {
  PLATFORM_OBJECT(TextField)
 public:
  TextField(double width, double height, std::string text = {}, std::string fontName = "Verdana",
            double fontSize = 12, uint32_t color = 0x000000, bool bold = false);
  ~TextField() override;

  const std::string& text() const { return text_; }
  void setText(const std::string& t) { change(text_, t); }
  const std::string& fontName() const { return style_.font; }
  void setFontName(const std::string& f) { change(style_.font, f); }
  double fontSize() const { return style_.size; }
  void setFontSize(double s) { change(style_.size, s); }
  uint32_t color() const { return style_.color; }
  void setColor(uint32_t c) { style_.color = c & 0xffffff; }
  bool bold() const { return style_.bold; }
  void setBold(bool b) { change(style_.bold, b); }
  bool italic() const { return style_.italic; }
  void setItalic(bool b) { change(style_.italic, b); }
  bool underline() const { return style_.underline; }
  void setUnderline(bool b) { change(style_.underline, b); }
  const std::string& hAlign() const { return style_.align; }
  void setHAlign(const std::string& a) { change(style_.align, a); }
  const std::string& vAlign() const { return vAlign_; }
  void setVAlign(const std::string& a) { vAlign_ = a; }
  bool border() const { return border_; }
  void setBorder(bool b) { border_ = b; }
  bool autoScale() const { return autoScale_; }
  void setAutoScale(bool b) { change(autoScale_, b); }
  const std::string& autoSize() const { return autoSize_; }
  void setAutoSize(const std::string& a) { change(autoSize_, a); }
  bool kerning() const { return kerning_; }
  void setKerning(bool b) { kerning_ = b; }
  bool batchable() const { return batchable_; }
  void setBatchable(bool b) { batchable_ = b; }
  const std::vector<std::shared_ptr<Object>>& nativeFilters() const { return nativeFilters_; }
  void setNativeFilters(std::vector<std::shared_ptr<Object>> f) { nativeFilters_ = std::move(f); }

  // The box size (scale stays).
  double width() const override;
  void setWidth(double w) override;
  double height() const override;
  void setHeight(double h) override;

  // Where the text lies inside the box, in local coordinates.
  Rectangle textBounds() const;

  Rectangle getBounds(const DisplayObject* targetSpace) const override;
  void render(Painter& painter, double parentAlpha) override;

 private:
  template <class T, class V>
  void change(T& field, const V& value) {
    if (field == value) return;
    field = value;
    layout_.reset();
  }
  // The text laid out as drawn: wrapped at the box width unless autoSize
  // keeps it on one line, in the style actually drawn (autoScale may shrink
  // the size). Kept until something it depends on changes.
  const std::shared_ptr<const TextLayout>& layout() const;
  // The box as drawn: the set size, or the text's size where autoSize says.
  Rectangle box() const;
  bool wraps() const { return autoSize_ != "horizontal" && autoSize_ != "bothDirections"; }

  std::string text_;
  TextStyle style_;
  std::string vAlign_ = "center";
  double boxWidth_;
  double boxHeight_;
  bool border_ = false;
  bool autoScale_ = false;
  std::string autoSize_ = "none";
  bool kerning_ = true;
  bool batchable_ = false;
  std::vector<std::shared_ptr<Object>> nativeFilters_;
  mutable std::shared_ptr<const TextLayout> layout_;
};

using TextFieldRef = std::shared_ptr<TextField>;

}  // namespace platform
