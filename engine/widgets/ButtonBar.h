#pragma once
// Keeps a group of buttons and marks one of them as selected: the selected
// button is enabled, shown "down" and not touchable until another one (or
// none) is selected, which gives it back its touchability and its state.

#include <memory>
#include <vector>

#include "engine/widgets/Button.h"

namespace tarvine {

class ButtonBar {
 public:
  explicit ButtonBar(std::vector<ButtonRef> buttons = {}) : buttons(std::move(buttons)) {}

  const ButtonRef& selectedButton() const { return _selectedButton; }
  void setSelectedButton(const ButtonRef& button);
  // Shows the selected button "down" again (nothing when none is selected).
  void setSelectedButtonState();

  // Given to the constructor and kept; the bar's operations do not walk it.
  std::vector<ButtonRef> buttons;

 private:
  ButtonRef _selectedButton;
};

}  // namespace tarvine
