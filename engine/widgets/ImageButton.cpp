/*
 * Gives an image view one texture per button state. Gestures arrive through the ButtonGestures
 * hooks and enabling through setEnabled; both end in setCurrentState, which picks the state's
 * texture name and leaves the atlas lookup to ImageView.
 */
#include "engine/widgets/ImageButton.h"

#include <algorithm>


namespace tarvine {

using platform::Value;

const platform::ClassInfo& ImageButton::staticClassInfo() {
  using B = ImageButton;
  static const auto info = [] {
    platform::ClassBuilder<B> b("ImageButton", &ImageView::staticClassInfo());
    ButtonGestures::describe(b);
    b.prop("defaultName", &B::defaultName, &B::setDefaultName)
        .prop("downName", &B::downName, &B::setDownName)
        .prop("hoverName", &B::hoverName, &B::setHoverName)
        .prop("disabledName", &B::disabledName, &B::setDisabledName)
        .prop("specialName", &B::specialName, &B::setSpecialName);
    return b.build();
  }();
  return info;
}

ImageButton::ImageButton() = default;
ImageButton::~ImageButton() = default;

void ImageButton::setDefaultName(const std::string& v) {
  _defaultName = v;
  storeTextureName(v);
}

void ImageButton::setCurrentState(const std::string& state) {
  if (state == _currentState) return;
  // Checked before the assignment, so an unknown name throws and the old state stays.
  ButtonState::check(state);
  _currentState = state;
  std::string name;
  if (state == STATE_UP) name = _defaultName;
  else if (state == STATE_HOVER) name = _hoverName;
  else if (state == STATE_DOWN) name = _downName;
  else if (state == STATE_SPECIAL) name = _specialName;
  else if (state == STATE_DISABLED) name = _disabledName;
  // A state without a texture name keeps the picture already shown.
  if (!name.empty()) setTextureName(name);
}

void ImageButton::setEnabled(bool value) {
  if (value == _enabled) return;
  _enabled = value;
  // With no disabled texture the button is faded to 0.3 instead; enabling brings alpha back to 1.
  if (_disabledName.empty()) setAlpha(value ? 1.0 : _alphaWhenDisabled);
  setCurrentState(value ? STATE_UP : STATE_DISABLED);
  setTouchable(value);
}

}  // namespace tarvine
