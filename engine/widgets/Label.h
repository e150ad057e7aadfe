#pragma once
// One block of text on the scene graph (layout element "Label"): a panel
// owning a single text field, whose text and font properties it forwards.
// Its width and height are the text area's; setting them resizes the text
// area at once, without scaling the label or asking for a relayout.

#include <cstdint>
#include <string>

#include "engine/layout/PanelControl.h"
#include "platform/scene/TextField.h"

namespace tarvine {

class Label : public PanelControl {
  PLATFORM_OBJECT(Label)
 public:
  explicit Label(const std::string& fontName = "Verdana", double fontSize = 12, uint32_t color = 0,
                 bool bold = false);
  ~Label() override;

  double width() const override { return _textField->width(); }
  void setWidth(double value) override;
  double height() const override { return _textField->height(); }
  void setHeight(double value) override;
  // Adds the text field; the panel's own first layout is not run.
  void initialize() override;

  const std::string& text() const { return _textField->text(); }
  void setText(const std::string& v) { _textField->setText(v); }
  const std::string& fontName() const { return _textField->fontName(); }
  void setFontName(const std::string& v) { _textField->setFontName(v); }
  double fontSize() const { return _textField->fontSize(); }
  void setFontSize(double v) { _textField->setFontSize(v); }
  uint32_t color() const { return _textField->color(); }
  void setColor(uint32_t v) { _textField->setColor(v); }
  bool bold() const { return _textField->bold(); }
  void setBold(bool v) { _textField->setBold(v); }
  bool italic() const { return _textField->italic(); }
  void setItalic(bool v) { _textField->setItalic(v); }
  bool underline() const { return _textField->underline(); }
  void setUnderline(bool v) { _textField->setUnderline(v); }
  const std::string& textHAlign() const { return _textField->hAlign(); }
  void setTextHAlign(const std::string& v) { _textField->setHAlign(v); }
  const std::string& textVAlign() const { return _textField->vAlign(); }
  void setTextVAlign(const std::string& v) { _textField->setVAlign(v); }
  bool border() const { return _textField->border(); }
  void setBorder(bool v) { _textField->setBorder(v); }

  const platform::TextFieldRef& textField() const { return _textField; }

 private:
  platform::TextFieldRef _textField;
  double layoutWidth_ = 0;
  double layoutHeight_ = 0;
};

using LabelRef = std::shared_ptr<Label>;

}  // namespace tarvine
