/*
 * Flips the selection on each trigger and dispatches CHANGE only when the value differs from the
 * current one.
 */
#include "platform/ui/ToggleButton.h"

namespace platform::ui {

const ClassInfo& ToggleButton::staticClassInfo() {
  static const auto info = ClassBuilder<ToggleButton>("ToggleButton", &Button::staticClassInfo())
                               .prop("isSelected", &ToggleButton::isSelected, &ToggleButton::setIsSelected)
                               .build();
  return info;
}

void ToggleButton::setIsSelected(bool v) {
  if (v == selected_) return;
  selected_ = v;
  dispatchEventWith(CHANGE);
}

void ToggleButton::trigger() {
  // The base trigger runs first, so isSelected still has its old value during it.
  Button::trigger();
  setIsSelected(!selected_);
}

}  // namespace platform::ui
