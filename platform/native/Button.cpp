/*
 * Keeps a button's look per state and draws it. Setters store a value for one state and report the
 * change; getters and drawing look a value up through pick, which tries the state, then the normal
 * state, then a default.
 */
#include "platform/native/Button.h"

#include <cairo.h>

#include "platform/native/TextPainter.h"

namespace platform::native {

Button::Button(ButtonType type, Rect frame) : Control(frame), type_(type) {}

void Button::setTitle(const std::string& title, ControlState state) {
  titles_[state] = title;
  noteChange();
}
std::string Button::title(ControlState state) const { return pick(titles_, state, std::string()); }

void Button::setTitleColor(const Color& color, ControlState state) {
  titleColors_[state] = color;
  noteChange();
}
Color Button::titleColor(ControlState state) const {
  return pick(titleColors_, state, type_ == ButtonType::System ? Color::rgb(0, 122, 255) : Color::white());
}

void Button::setImage(ImageRef image, ControlState state) {
  // A null image is stored as well, and it then hides the normal state's image for this state
  // instead of falling back to it.
  images_[state] = std::move(image);
  noteChange();
}
ImageRef Button::image(ControlState state) const { return pick(images_, state, ImageRef()); }

void Button::setBackgroundImage(ImageRef image, ControlState state) {
  backgrounds_[state] = std::move(image);
  noteChange();
}
ImageRef Button::backgroundImage(ControlState state) const { return pick(backgrounds_, state, ImageRef()); }

void Button::setTitleFont(const Font& font) {
  font_ = font;
  noteChange();
}

void Button::drawContent(cairo_t* cr, Size size) const {
  // Applies to background, image and title alike; a highlighted custom button is not faded.
  const double alpha = type_ == ButtonType::System && isHighlighted() ? 0.2 : 1;
  if (auto bg = currentBackgroundImage()) bg->draw(cr, {0, 0, size.width, size.height}, alpha);
  const ImageRef img = currentImage();
  const std::string text = currentTitle();
  const Size textSize = text.empty() ? Size{} : TextPainter::measure(text, font_);
  const Size imgSize = img ? img->size() : Size{};
  const double total = imgSize.width + textSize.width;
  // Centres image and title as one block: 20 and 60 wide in a button of 100 start at 10 and 30.
  // Content wider than the button gives a negative x and sticks out equally on both sides.
  double x = (size.width - total) / 2;
  if (img) {
    img->draw(cr, {x, (size.height - imgSize.height) / 2, imgSize.width, imgSize.height}, alpha);
    x += imgSize.width;
  }
  if (!text.empty()) {
    Color c = titleColor(state());
    // Multiplied, so a half-transparent title fades from 0.5 to 0.1.
    c.alpha *= alpha;
    TextPainter::draw(cr, text, font_, c, {x, 0, textSize.width + 1, size.height}, TextAlignment::Left, false);
  }
}

}  // namespace platform::native
