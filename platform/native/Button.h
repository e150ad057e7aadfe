#pragma once
// A button: per state a title, title colour, image and background image
// (a state without its own falls back to the normal state's). The
// background image fills the bounds (stretched by its caps); the image and
// the title sit side by side, centred. A custom button's title is white by
// default, a system button's the platform blue; a highlighted system button
// is drawn faded.

#include <map>
#include <string>

#include "platform/native/Control.h"
#include "platform/native/Font.h"
#include "platform/native/Image.h"

namespace platform::native {

enum class ButtonType { Custom, System };

class Button : public Control {
 public:
  explicit Button(ButtonType type = ButtonType::Custom, Rect frame = {});

  ButtonType buttonType() const { return type_; }
  void setTitle(const std::string& title, ControlState state = ControlState::Normal);
  std::string title(ControlState state = ControlState::Normal) const;
  void setTitleColor(const Color& color, ControlState state = ControlState::Normal);
  Color titleColor(ControlState state = ControlState::Normal) const;
  void setImage(ImageRef image, ControlState state = ControlState::Normal);
  ImageRef image(ControlState state = ControlState::Normal) const;
  void setBackgroundImage(ImageRef image, ControlState state = ControlState::Normal);
  ImageRef backgroundImage(ControlState state = ControlState::Normal) const;
  Font titleFont() const { return font_; }
  void setTitleFont(const Font& font);

  // What shows now, for the current state.
  std::string currentTitle() const { return title(state()); }
  ImageRef currentImage() const { return image(state()); }
  ImageRef currentBackgroundImage() const { return backgroundImage(state()); }

  std::string displayText() const override { return currentTitle(); }
  void drawContent(cairo_t* cr, Size size) const override;

 private:
  template <class T>
  static T pick(const std::map<ControlState, T>& m, ControlState s, T fallback) {
    if (auto it = m.find(s); it != m.end()) return it->second;
    if (auto it = m.find(ControlState::Normal); it != m.end()) return it->second;
    return fallback;
  }

  ButtonType type_;
  std::map<ControlState, std::string> titles_;
  std::map<ControlState, Color> titleColors_;
  std::map<ControlState, ImageRef> images_;
  std::map<ControlState, ImageRef> backgrounds_;
  Font font_ = Font::system(15);
};

}  // namespace platform::native
