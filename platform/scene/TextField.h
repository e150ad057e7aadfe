#pragma once
// A box of text on the scene graph. The box (width x height, set directly,
// not through the scale) holds the text wrapped at its width inside a
// 2-point gutter, aligned horizontally ("left", "center", "right") and
// vertically ("top", "center", "bottom"); an optional one-point border in
// the text colour outlines the box. autoScale shrinks the font until the
// text fits. The text is laid out again only when the text, its format or
// the box size changed.

#include <cstdint>
#include <memory>
#include <string>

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
  // The text laid out in the box, in the style actually drawn (autoScale
  // may shrink the size); null for no text.
  const std::shared_ptr<const TextLayout>& layout() const;

  std::string text_;
  TextStyle style_;
  std::string vAlign_ = "center";
  double boxWidth_;
  double boxHeight_;
  bool border_ = false;
  bool autoScale_ = false;
  mutable std::shared_ptr<const TextLayout> layout_;
};

using TextFieldRef = std::shared_ptr<TextField>;

}  // namespace platform
