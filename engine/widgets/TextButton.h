#pragma once
// One row of a dialog's sheet, drawn on the native display list: a centred
// caption on a white background whose corners and separator lines follow
// the row's place in the sheet ("title", "top", "middle", "buttom",
// "cancel"). It builds itself when it first reaches the stage; a press
// greys it (except a title) and a click calls its callback.

#include <string>

#include "platform/core/Value.h"
#include "platform/scene/classic/Shape.h"
#include "platform/scene/classic/Sprite.h"
#include "platform/scene/classic/TextField.h"

namespace tarvine {

class TextButton : public platform::classic::Sprite {
  PLATFORM_OBJECT(TextButton)
 public:
  static constexpr const char* TYPE_TITLE = "title";
  static constexpr const char* TYPE_CANCEL = "cancel";
  static constexpr const char* TYPE_TOP = "top";
  static constexpr const char* TYPE_MIDDLE = "middle";
  static constexpr const char* TYPE_BUTTOM = "buttom";

  // callBack: a function called without arguments, or null.
  TextButton(double actualWidth, double fontSize, double gap, std::string text, std::string type,
             platform::Value callBack);
  ~TextButton() override;

  // Builds the row (once), when it first reaches the stage.
  virtual void initialization();
  void onAddedToStage(platform::Event& e);
  // Pointer handler: pressed look on "mouseDown", normal on "mouseUp" and "mouseOut".
  virtual void draw(platform::Event& e);
  virtual void onClick(platform::Event& e);
  virtual void drawbackground(bool pressed);
  // Empties the row, drops its listeners and callback and leaves its parent.
  virtual void dispose();

  double width() const override { return actualWidth; }
  double height() const override { return actualHeight; }

  const std::string& text() const { return text_; }
  const std::string& type() const { return type_; }
  const platform::classic::TextFieldRef& textField() const { return textField_; }

 private:
  double actualWidth;
  double actualHeight;
  double fontSize;
  double gap;
  std::string text_;
  std::string type_;
  platform::Value callBack;
  platform::classic::ShapeRef background;
  platform::classic::TextFieldRef textField_;
  bool inited = false;
};

using TextButtonRef = std::shared_ptr<TextButton>;

}  // namespace tarvine
