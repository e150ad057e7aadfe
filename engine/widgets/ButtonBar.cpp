/*
 * Moves the selected look and the touch lock from one button to another.
 */
#include "engine/widgets/ButtonBar.h"

namespace tarvine {

void ButtonBar::setSelectedButton(const ButtonRef& button) {
  // The old button is released first, so selecting it again releases and reselects it, and null
  // only clears the selection.
  if (_selectedButton) {
    bool enabled = _selectedButton->enabled();
    _selectedButton->setTouchable(enabled);
    _selectedButton->setCurrentState(enabled ? Button::STATE_UP : Button::STATE_DISABLED);
  }
  _selectedButton = button;
  if (_selectedButton) {
    _selectedButton->setEnabled(true);
    _selectedButton->setCurrentState(Button::STATE_DOWN);
    _selectedButton->setTouchable(false);
  }
}

void ButtonBar::setSelectedButtonState() {
  if (_selectedButton) _selectedButton->setCurrentState(Button::STATE_DOWN);
}

}  // namespace tarvine
